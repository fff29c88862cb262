#!/usr/bin/env python3
"""A local stand-in for the aviation weather service's METAR data API.

Serves one real hour of reports (data/metar/awc-2014-09-26.csv) on 127.0.0.1 the way the
service answers `GET /api/data/metar?ids=...|bbox=...&format=raw[&date=...][&hours=...]`,
as if "now" were a time it is given, and can misbehave in the ways a real network service
does (see MODES). `GET /control?mode=...` switches the behaviour while it runs. Every
request is logged on one line with the mode in force. Standard library only.

Run `report_service.py --help`; README.md beside this file tells each mode.
"""

import argparse
import collections
import csv
import datetime as dt
import http.server
import os
import random
import re
import signal
import sys
import threading
import time
import urllib.parse
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parents[2]
DEFAULT_CORPUS = REPO_ROOT / "data" / "metar" / "awc-2014-09-26.csv"

DATA_PATH = "/api/data/metar"
CONTROL_PATH = "/control"
MAX_IDS = 400
MAX_REPORTS = 400
KEPT_DAYS = 15
HUGE_BYTES = 5 * 1024 * 1024
GARBAGE_BYTES = 4096
DEFAULT_RETRY_AFTER = 60
DEFAULT_RATE_LIMIT = 100  # data requests a client may make in any 60 s
RATE_WINDOW_SECONDS = 60.0

# Each mode decides how a data request is answered; "ok" is the service behaving.
MODES = (
    "ok",
    "empty",  # 200 with no body: the other way the service says "nothing"
    "204",
    "400",
    "429",  # with Retry-After
    "429-bare",  # without
    "500",
    "html",  # an HTML error page, 200 text/html
    "garbage",  # random-looking bytes, 200, the same for a given seed
    "huge",  # 5 MiB of report lines with a Content-Length
    "huge-unsized",  # the same without a length: ends when the connection closes
    "drip",  # the normal answer, one byte a second
    "silent",  # never answers until the stand-in ends
    "unknown-stations",  # the normal answer's reports under stations that do not exist
    "duplicates",  # each report twice, then an older one of the same station
    "old",  # the normal answer's reports four hours older
    # The normal answer cut inside its last line (a dew point of 11 sent as "1"), then the
    # connection closed:
    "cut-unsized",  # as an HTTP/1.0 server sends it, no length: the close ends the body
    "cut-sized",  # with the Content-Length of the whole answer
    "cut-chunked",  # chunked, the last (empty) chunk never sent
    # Redirects (302, an absolute Location on the same host, under /hop/):
    "redirect",  # a chain of `redirects` of them, then the normal answer
    "redirect-loop",  # each request to itself, for ever
    "redirect-stall",  # one after REDIRECT_STALL_SECONDS, to a hop that never answers
)
CUT_MODES = ("cut-unsized", "cut-sized", "cut-chunked")
REDIRECT_MODES = ("redirect", "redirect-loop", "redirect-stall")
DEFAULT_REDIRECTS = 5  # the most a client follows
REDIRECT_STALL_SECONDS = 4.0
HOP_PATH = re.compile(r"^/hop/(\d+|stall)(/.*)$")

Report = collections.namedtuple("Report", "station time kind raw lat lon")


# ---- reading the corpus


def load_corpus(path):
    """Reads the feed's CSV: a few status lines, a header starting `raw_text,`, one row a
    report. Returns (reports, error text)."""
    try:
        with open(path, newline="", encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        return None, f"cannot read {path}: {e.strerror}"
    start = next((n for n, line in enumerate(lines) if line.startswith("raw_text,")), None)
    if start is None:
        return None, f"{path}: no header line starting with raw_text,"
    rows = csv.reader(lines[start:])
    header = next(rows)
    # Some columns repeat (sky_cover); the first of each name is the one wanted.
    column = {}
    for n, name in enumerate(header):
        column.setdefault(name, n)
    needed = ("raw_text", "station_id", "observation_time", "latitude", "longitude", "metar_type")
    missing = [name for name in needed if name not in column]
    if missing:
        return None, f"{path}: missing columns {', '.join(missing)}"
    reports = []
    for line_number, row in enumerate(rows, start + 2):
        if len(row) < len(header):
            return None, f"{path}:{line_number}: {len(row)} columns, expected {len(header)}"
        when = parse_time(row[column["observation_time"]])
        raw = row[column["raw_text"]].strip()
        if when is None or not raw:
            return None, f"{path}:{line_number}: no observation time or report"
        reports.append(
            Report(
                station=row[column["station_id"]].strip().upper(),
                time=when,
                kind=row[column["metar_type"]].strip().upper() or "METAR",
                raw=raw,
                lat=parse_float(row[column["latitude"]]),
                lon=parse_float(row[column["longitude"]]),
            )
        )
    if not reports:
        return None, f"{path}: no reports"
    return reports, None


def parse_float(text):
    try:
        value = float(text)
    except ValueError:
        return None
    return value if value == value and abs(value) != float("inf") else None


TIME_FORMATS = (
    "%Y%m%d_%H%M",
    "%Y%m%d_%H%MZ",
    "%Y-%m-%dT%H:%M:%SZ",
    "%Y-%m-%dT%H:%MZ",
    "%Y-%m-%dT%H:%M:%S",
    "%Y-%m-%d %H:%M:%S",
)


def parse_time(text):
    """A UTC time as the service writes or takes it (20140926_2100, 2014-09-26T21:00:00Z)."""
    for layout in TIME_FORMATS:
        try:
            return dt.datetime.strptime(text.strip(), layout).replace(tzinfo=dt.timezone.utc)
        except ValueError:
            pass
    return None


def iso(when):
    return when.strftime("%Y-%m-%dT%H:%M:%SZ")


# ---- answering a data request

STATION_ID = re.compile(r"^[A-Z0-9]{3,4}$")
TIME_GROUP = re.compile(r"^\d{6}Z$")


def parse_ids(text):
    ids = []
    for item in text.split(","):
        item = item.strip().upper()
        if not item:
            continue
        if not STATION_ID.match(item):
            return None, f"bad station identifier {item[:16]!r}"
        if item not in ids:
            ids.append(item)
    if len(ids) > MAX_IDS:
        return None, f"{len(ids)} station identifiers, at most {MAX_IDS}"
    return ids, None


def parse_bbox(text):
    """minLat,minLon,maxLat,maxLon in degrees; a box whose minLon is east of its maxLon
    crosses the 180th meridian."""
    parts = text.split(",")
    if len(parts) != 4:
        return None, "bbox needs minLat,minLon,maxLat,maxLon"
    values = [parse_float(p.strip()) for p in parts]
    if any(v is None for v in values):
        return None, "bbox needs four numbers"
    min_lat, min_lon, max_lat, max_lon = values
    if not (-90 <= min_lat <= max_lat <= 90):
        return None, "bbox latitudes out of order or out of range"
    if not (-180 <= min_lon <= 180 and -180 <= max_lon <= 180):
        return None, "bbox longitudes out of range"
    return (min_lat, min_lon, max_lat, max_lon), None


def in_box(report, box):
    if report.lat is None or report.lon is None:
        return False
    min_lat, min_lon, max_lat, max_lon = box
    if not min_lat <= report.lat <= max_lat:
        return False
    if min_lon <= max_lon:
        return min_lon <= report.lon <= max_lon
    return report.lon >= min_lon or report.lon <= max_lon


def select_reports(reports, query, now):
    """The reports the service would give for a query (parse_qs output) at `now`.
    Returns (reports newest first, error text for a 400)."""
    def single(name):
        values = query.get(name)
        return values[-1] if values else None

    layout = single("format")
    if layout is not None and layout.lower() != "raw":
        return None, f"unknown or unsupported format {layout[:16]!r} (this stand-in serves raw)"
    ids = box = None
    if single("ids") is not None:
        ids, error = parse_ids(single("ids"))
        if error:
            return None, error
    if single("bbox") is not None:
        box, error = parse_bbox(single("bbox"))
        if error:
            return None, error
    if not ids and box is None:
        return None, "ids or bbox needed"
    cutoff = now
    if single("date") is not None:
        asked = parse_time(single("date"))
        if asked is None:
            return None, "date needs YYYYMMDD_HHNN"
        cutoff = min(asked, now)
    oldest = now - dt.timedelta(days=KEPT_DAYS)
    hours = None
    if single("hours") is not None:
        hours = parse_float(single("hours"))
        if hours is None or not 0 < hours <= KEPT_DAYS * 24:
            return None, f"hours needs a number above 0, at most {KEPT_DAYS * 24}"
        oldest = max(oldest, cutoff - dt.timedelta(hours=hours))

    wanted = set(ids) if ids else None
    found = [
        r
        for r in reports
        if (wanted is None or r.station in wanted)
        and (box is None or in_box(r, box))
        and oldest <= r.time <= cutoff
    ]
    found.sort(key=lambda r: (-r.time.timestamp(), r.station))
    if hours is None:  # without hours, each station's latest report only
        latest, seen = [], set()
        for r in found:
            if r.station not in seen:
                seen.add(r.station)
                latest.append(r)
        found = latest
    return found[:MAX_REPORTS], None


def with_time(report, when):
    """The report with its day-and-time group (DDHHMMZ) and time moved to `when`."""
    tokens = report.raw.split(" ")
    for n, token in enumerate(tokens[:4]):
        if TIME_GROUP.match(token):
            tokens[n] = f"{when.day:02d}{when.hour:02d}{when.minute:02d}Z"
            break
    return report._replace(raw=" ".join(tokens), time=when)


def with_station(report, station):
    tokens = report.raw.split(" ")
    tokens[0] = station
    return report._replace(raw=" ".join(tokens), station=station)


TEMPERATURE_GROUP = re.compile(rb" M?\d\d/M?\d(\d)( |$)")


def cut_inside_last_line(body):
    """The body up to inside its last line: just before the second digit of its dew point,
    so that what came still decodes, as wrong weather; half the line when it has none."""
    start = body.rstrip(b"\n").rfind(b"\n") + 1
    last = body[start:].rstrip(b"\n")
    found = TEMPERATURE_GROUP.search(last)
    return body[: start + (found.start(1) if found else len(last) // 2)]


def report_lines(reports, prefix):
    text = "".join((f"{r.kind} " if prefix else "") + r.raw + "\n" for r in reports)
    return text.encode("ascii", "replace")


HTML_ERROR = b"""<!DOCTYPE html>
<html><head><title>503 Service Unavailable</title></head>
<body><h1>Service Unavailable</h1>
<p>The server is temporarily unable to service your request. Please try again later.</p>
<hr><address>Apache Server at 127.0.0.1 Port 443</address></body></html>
"""


class Answer:
    """What a data request gets: status, headers, body, and how the body is sent."""

    def __init__(self, status, body=b"", content_type="text/plain", headers=None, style="whole"):
        self.status = status
        self.body = body
        self.content_type = content_type
        self.headers = headers or {}
        self.style = style  # whole, unsized, drip, silent or one of CUT_MODES
        self.reports = 0
        self.sent = body  # what goes out: less than body in CUT_MODES


def redirect_to(hop, path, query_text, host):
    """A 302 to the data request `path?query_text` under /hop/HOP on the same host."""
    location = f"http://{host}/hop/{hop}{path}" + (f"?{query_text}" if query_text else "")
    return Answer(302, headers={"Location": location}, style="redirect")


def answer_for_hop(hop, path, query, query_text, host, state):
    """The answer at /hop/HOP/PATH: the next redirect of the chain, the normal answer at
    its end, or nothing for the hop of redirect-stall."""
    if hop == "stall":
        return Answer(0, style="silent")
    if int(hop) < state.redirects:
        return redirect_to(int(hop) + 1, path, query_text, host)
    if path != DATA_PATH:
        return Answer(404, b"Not Found\n")
    return answer_for("ok", state.reports, query, state)


def answer_for(mode, reports, query, state):
    """The answer a data request gets in `mode` (state: retry_after, prefix, seed, now)."""
    if mode == "silent":
        return Answer(0, style="silent")
    if mode == "204":
        return Answer(204)
    if mode == "400":
        return Answer(400, b"Invalid request\n")
    if mode == "429":
        return Answer(429, b"Too Many Requests\n", headers={"Retry-After": str(state.retry_after)})
    if mode == "429-bare":
        return Answer(429, b"Too Many Requests\n")
    if mode == "500":
        return Answer(500, b"Internal Server Error\n")
    if mode == "html":
        return Answer(200, HTML_ERROR, content_type="text/html; charset=UTF-8")
    if mode == "garbage":
        noise = random.Random(state.seed).randbytes(GARBAGE_BYTES)
        return Answer(200, noise)
    if mode == "empty":
        return Answer(200)
    if mode in ("huge", "huge-unsized"):
        # Real report lines over and over: a reader that stops at a cap sees nothing odd
        # before it.
        block = report_lines(reports[:MAX_REPORTS], state.prefix)
        body = (block * (HUGE_BYTES // len(block) + 1))[:HUGE_BYTES]
        return Answer(200, body, style="whole" if mode == "huge" else "unsized")

    found, error = select_reports(reports, query, state.now)
    if error:
        return Answer(400, f"Bad request: {error}\n".encode())
    if mode == "unknown-stations":
        source = found or reports[:3]
        found = [with_station(r, f"ZZZ{n}") for n, r in enumerate(source, 1)]
    elif mode == "duplicates":
        found = [
            item
            for r in found
            for item in (r, r, with_time(r, r.time - dt.timedelta(hours=1)))
        ]
    elif mode == "old":
        found = [with_time(r, r.time - dt.timedelta(hours=4)) for r in found]
    if not found:
        return Answer(204)
    style = "drip" if mode == "drip" else mode if mode in CUT_MODES else "whole"
    answer = Answer(200, report_lines(found, state.prefix), style=style)
    answer.reports = len(found)
    if mode in CUT_MODES:
        answer.sent = cut_inside_last_line(answer.body)
    return answer


# ---- state shared by the request threads


class ServiceState:
    def __init__(self, reports, now, mode, retry_after, rate_limit, prefix, seed, log, redirects=DEFAULT_REDIRECTS):
        self.lock = threading.Lock()
        self.reports = reports
        self.redirects = redirects
        self.now = now
        self.mode = mode
        self.mode_left = None  # data requests left in a mode set `for=N`, then mode_after
        self.mode_after = mode
        self.retry_after = retry_after
        self.rate_limit = rate_limit
        self.prefix = prefix
        self.seed = seed
        self.requests = 0
        self.recent = collections.defaultdict(collections.deque)  # client -> request times
        self.log_file = log
        self.stopping = threading.Event()

    def take_mode(self):
        """The mode for this data request; a mode set for N requests runs out here."""
        mode = self.mode
        if self.mode_left is not None:
            self.mode_left -= 1
            if self.mode_left <= 0:
                self.mode, self.mode_left = self.mode_after, None
        return mode

    def over_rate(self, client):
        """Counts this request and says whether the client went past the limit."""
        moment = time.monotonic()
        times = self.recent[client]
        times.append(moment)
        while times and times[0] <= moment - RATE_WINDOW_SECONDS:
            times.popleft()
        return self.rate_limit > 0 and len(times) > self.rate_limit

    def describe(self):
        left = "" if self.mode_left is None else f" for={self.mode_left} then={self.mode_after}"
        return (
            f"mode={self.mode}{left} now={iso(self.now)} retry_after={self.retry_after} "
            f"rate_limit={self.rate_limit} prefix={'yes' if self.prefix else 'no'} "
            f"seed={self.seed} redirects={self.redirects} requests={self.requests}"
        )

    def log(self, text):
        stamp = dt.datetime.now(dt.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z"
        line = f"{stamp} {text}\n"
        with self.lock:
            self.log_file.write(line)
            self.log_file.flush()


def quoted(text):
    """A value for a log line: in quotes, with quotes, backslashes and control bytes escaped."""
    out = []
    for ch in text[:512]:
        if ch in '"\\':
            out.append("\\" + ch)
        elif " " <= ch <= "~":
            out.append(ch)
        else:
            out.append(f"\\x{ord(ch) & 0xFF:02x}")
    return '"' + "".join(out) + '"'


def apply_control(state, query):
    """Changes the state from a control request; returns an error text or None."""
    def single(name):
        values = query.get(name)
        return values[-1] if values else None

    changes = {}
    if single("mode") is not None:
        if single("mode") not in MODES:
            return f"unknown mode {single('mode')[:32]!r}; modes: {' '.join(MODES)}"
        changes["mode"] = single("mode")
    count = None
    if single("for") is not None:
        if not single("for").isdigit() or int(single("for")) < 1 or "mode" not in changes:
            return "for needs a mode and a count of 1 or more"
        count = int(single("for"))
    for name in ("retry-after", "rate-limit", "seed", "redirects"):
        if single(name) is not None:
            if not single(name).isdigit():
                return f"{name} needs a whole number"
            changes[name] = int(single(name))
    if single("now") is not None:
        changes["now"] = parse_time(single("now"))
        if changes["now"] is None:
            return "now needs a time such as 2014-09-26T21:35:00Z or 20140926_2135"
    if single("prefix") is not None:
        if single("prefix") not in ("yes", "no"):
            return "prefix needs yes or no"
        changes["prefix"] = single("prefix") == "yes"

    with state.lock:
        if "mode" in changes:
            if count is None:
                state.mode, state.mode_left, state.mode_after = changes["mode"], None, changes["mode"]
            else:
                if state.mode_left is None:
                    state.mode_after = state.mode
                state.mode, state.mode_left = changes["mode"], count
        if "retry-after" in changes:
            state.retry_after = changes["retry-after"]
        if "rate-limit" in changes:
            state.rate_limit = changes["rate-limit"]
            state.recent.clear()  # a new limit starts from a clean window
        if "seed" in changes:
            state.seed = changes["seed"]
        if "redirects" in changes:
            state.redirects = changes["redirects"]
        if "now" in changes:
            state.now = changes["now"]
        if "prefix" in changes:
            state.prefix = changes["prefix"]
    return None


# ---- HTTP


class ReportServer(http.server.ThreadingHTTPServer):
    daemon_threads = True  # a silent or dripping answer must not hold the exit

    def __init__(self, port, state):
        self.state = state
        super().__init__(("127.0.0.1", port), RequestHandler)


class RequestHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def version_string(self):
        return "report-service-standin/1"

    timeout = 60  # a connection that never sends its request does not hold a thread for ever

    def log_message(self, format, *args):  # the state's log has every request already
        pass

    def log_error(self, format, *args):  # a request too malformed to reach do_GET, a time-out
        self.server.state.log(
            f"other mode={self.server.state.mode} client={self.client_address[0]} error={quoted(format % args)}"
        )

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        hop = HOP_PATH.match(url.path)
        if url.path == CONTROL_PATH:
            self.control(query)
        elif url.path == DATA_PATH:
            self.data(query)
        elif hop:
            self.data(query, hop=hop.group(1), path=hop.group(2), query_text=url.query)
        else:
            self.refuse(404, b"Not Found\n")

    def do_HEAD(self):
        self.refuse(405, b"")

    do_POST = do_PUT = do_DELETE = do_HEAD

    def log_request_line(self, kind, mode, status, extra=""):
        agent = self.headers.get("User-Agent")
        self.server.state.log(
            f"{kind} mode={mode} client={self.client_address[0]} status={status}{extra} "
            f"ua={'-' if agent is None else quoted(agent)} method={self.command} "
            f"path={quoted(self.path)}"
        )

    def refuse(self, status, body):
        self.log_request_line("other", self.server.state.mode, status)
        self.send_whole(Answer(status, body))

    def control(self, query):
        state = self.server.state
        error = apply_control(state, query)
        with state.lock:
            summary = state.describe()
        status = 400 if error else 200
        self.log_request_line("control", state.mode, status, f" state={quoted(summary)}")
        body = (f"error: {error}\n" if error else "") + summary + "\n"
        self.send_whole(Answer(status, body.encode()))

    def data(self, query, hop=None, path=DATA_PATH, query_text=""):
        """A data request, or a hop of a redirect mode's chain (its mode is the chain's)."""
        state = self.server.state
        host = self.headers.get("Host") or f"127.0.0.1:{self.server.server_address[1]}"
        with state.lock:
            state.requests += 1
            number = state.requests
            mode = state.take_mode() if hop is None else "redirect-hop"
            limited = state.over_rate(self.client_address[0])
        if limited:
            answer = Answer(429, b"Too Many Requests\n", headers={"Retry-After": str(state.retry_after)})
        elif hop is not None:
            answer = answer_for_hop(hop, path, query, query_text, host, state)
        elif mode == "redirect":
            answer = redirect_to(1, DATA_PATH, urllib.parse.urlsplit(self.path).query, host)
        elif mode == "redirect-loop":
            answer = Answer(302, headers={"Location": f"http://{host}{self.path}"}, style="redirect")
        elif mode == "redirect-stall":
            answer = redirect_to("stall", DATA_PATH, urllib.parse.urlsplit(self.path).query, host)
            answer.style = "late-redirect"
        else:
            answer = answer_for(mode, state.reports, query, state)
        status = "-" if answer.style == "silent" else answer.status
        extra = f" request={number} reports={answer.reports} bytes={len(answer.body)}"
        if limited:
            extra += " rate_limited=yes"
        if answer.style != "whole":
            extra += f" sent={answer.style}"
        if answer.style in CUT_MODES:
            extra += f" cut_at={len(answer.sent)}"
        if "Location" in answer.headers:
            extra += f" location={quoted(answer.headers['Location'])}"
        # Logged before the answer goes out, so that a silent or dripping answer shows too.
        self.log_request_line("request", mode, status, extra)
        if answer.style == "silent":
            state.stopping.wait()
            self.close_connection = True
        elif answer.style == "drip":
            self.send_drip(answer)
        elif answer.style in CUT_MODES:
            self.send_cut(answer)
        else:
            if answer.style == "late-redirect":
                state.stopping.wait(REDIRECT_STALL_SECONDS)
            self.send_whole(answer)

    def send_head(self, answer, sized=True):
        self.send_response(answer.status)
        if answer.status != 204:
            self.send_header("Content-Type", answer.content_type)
            if sized:
                self.send_header("Content-Length", str(len(answer.body)))
        for name, value in answer.headers.items():
            self.send_header(name, value)
        if not sized:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()

    def send_whole(self, answer):
        try:
            self.send_head(answer, sized=answer.style != "unsized")
            if answer.status != 204 and self.command != "HEAD":
                for start in range(0, len(answer.body), 65536):
                    self.wfile.write(answer.body[start : start + 65536])
            self.wfile.flush()
        except ConnectionError:
            self.close_connection = True  # the client gave up: its business

    def send_cut(self, answer):
        """Part of the body, then the connection closed, whatever the head promised."""
        self.close_connection = True
        try:
            if answer.style == "cut-unsized":
                self.protocol_version = "HTTP/1.0"  # this connection only: a handler serves one
                self.send_head(answer, sized=False)
                self.wfile.write(answer.sent)
            elif answer.style == "cut-sized":
                self.send_head(answer)
                self.wfile.write(answer.sent)
            else:
                self.send_response(answer.status)
                self.send_header("Content-Type", answer.content_type)
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                self.wfile.write(b"%x\r\n%s\r\n" % (len(answer.sent), answer.sent))
            self.wfile.flush()
        except ConnectionError:
            pass

    def send_drip(self, answer):
        try:
            self.send_head(answer)
            self.wfile.flush()
            for n in range(len(answer.body)):
                self.wfile.write(answer.body[n : n + 1])
                self.wfile.flush()
                if self.server.state.stopping.wait(1.0):
                    break
        except ConnectionError:
            pass
        self.close_connection = True


# ---- running


def write_port_file(path, port):
    # Written whole and renamed, so a test polling for it never reads half a number.
    temporary = f"{path}.tmp{os.getpid()}"
    with open(temporary, "w") as f:
        f.write(f"{port}\n")
    os.replace(temporary, path)


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description="Local stand-in for the aviation weather service's METAR data API (127.0.0.1 only)."
    )
    parser.add_argument("--port", type=int, default=0, help="port to listen on; 0 (default) picks a free one")
    parser.add_argument("--port-file", help="write the port listened on to this file (whole, then renamed)")
    parser.add_argument("--log", help="append one line per request here (default: standard error)")
    parser.add_argument("--data", default=str(DEFAULT_CORPUS), help="the reports' CSV (default: %(default)s)")
    parser.add_argument("--now", help="the service's clock, e.g. 2014-09-26T21:35:00Z (default: the newest report's time)")
    parser.add_argument(
        "--shift-to-now",
        action="store_true",
        help="move every report by one amount so that the newest is observed this UTC minute, "
        "and the clock with them: for a program whose own clock cannot be set to the hour",
    )
    parser.add_argument("--mode", default="ok", choices=MODES, help="how data requests are answered at start")
    parser.add_argument("--retry-after", type=int, default=DEFAULT_RETRY_AFTER, help="seconds in Retry-After")
    parser.add_argument(
        "--rate-limit",
        type=int,
        default=DEFAULT_RATE_LIMIT,
        help="data requests a client may make in 60 s before it gets 429 (0 = no limit; default %(default)s)",
    )
    parser.add_argument("--prefix", choices=("yes", "no"), default="yes", help="start each line with METAR or SPECI")
    parser.add_argument("--seed", type=int, default=1, help="seed of the garbage mode's bytes")
    parser.add_argument(
        "--redirects",
        type=int,
        default=DEFAULT_REDIRECTS,
        help="redirects in the chain of the redirect mode (default %(default)s)",
    )
    parser.add_argument("--max-seconds", type=float, default=0, help="end by itself after this long (0 = never)")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_arguments(argv)
    reports, error = load_corpus(args.data)
    if error:
        print(f"report_service: {error}", file=sys.stderr)
        return 2
    now = max(r.time for r in reports)
    if args.shift_to_now:
        # Whole minutes, so that each report's day-and-time group says its time exactly.
        shift = dt.datetime.now(dt.timezone.utc).replace(second=0, microsecond=0) - now
        reports = [with_time(r, r.time + shift) for r in reports]
        now += shift
    if args.now:
        now = parse_time(args.now)
        if now is None:
            print(f"report_service: --now {args.now!r} is no time", file=sys.stderr)
            return 2
    log = open(args.log, "a", encoding="utf-8") if args.log else sys.stderr
    state = ServiceState(
        reports, now, args.mode, args.retry_after, args.rate_limit, args.prefix == "yes", args.seed, log,
        args.redirects,
    )
    try:
        server = ReportServer(args.port, state)
    except OSError as e:
        print(f"report_service: cannot listen on 127.0.0.1:{args.port}: {e.strerror}", file=sys.stderr)
        return 2
    port = server.server_address[1]

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    serving = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
    serving.start()
    state.log(f"start port={port} pid={os.getpid()} reports={len(reports)} data={quoted(args.data)} {state.describe()}")
    if args.port_file:
        write_port_file(args.port_file, port)

    deadline = time.monotonic() + args.max_seconds if args.max_seconds > 0 else None
    reason = "signal"
    while not stop.wait(0.25):
        if deadline is not None and time.monotonic() >= deadline:
            reason = "max-seconds"
            break
    state.stopping.set()  # releases silent and dripping answers
    server.shutdown()
    server.server_close()
    with state.lock:
        count = state.requests
    state.log(f"stop reason={reason} requests={count}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

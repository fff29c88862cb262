#!/usr/bin/env python3
"""A local stand-in for the weather service's grib filter of its global forecast model
(GFS, 0.25 degrees, hourly forecast steps to 120 h).

Answers `GET /cgi-bin/filter_gfs_0p25_1hr.pl?dir=/gfs.YYYYMMDD/HH/atmos&file=gfs.tHHz.pgrb2.
0p25.fFFF&var_NAME=on...&lev_NNN_mb=on...&subregion=&toplat=..&leftlon=..&rightlon=..&
bottomlat=..` on 127.0.0.1 with a GRIB2 file of the fields asked, on the grid points of the
box, from the synthetic world of world.py at the run's time plus the forecast hour. Runs are
published 4.5 h after their time by the stand-in's clock and kept 10 days. It can misbehave in
the ways a network service does (see MODES); `GET /control?mode=...` switches the behaviour
while it runs. Every request is logged on one line with the mode in force. Standard library
only.

Run `model_service.py --help`; README.md beside this file tells each mode.
"""

import argparse
import datetime as dt
import http.server
import math
import os
import re
import signal
import sys
import threading
import time
import urllib.parse
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import grib2_writer  # noqa: E402
import world  # noqa: E402

FILTER_PATH = "/cgi-bin/filter_gfs_0p25_1hr.pl"
CONTROL_PATH = "/control"
STEP = 0.25  # degrees between grid points
COLUMNS_AROUND = 1440  # 360 / STEP
RUN_SPACING = dt.timedelta(hours=6)
PUBLISHED_AFTER = dt.timedelta(hours=4, minutes=30)
KEPT = dt.timedelta(days=10)
LAST_FORECAST_HOUR = 120
VARIABLES = world.FIELDS  # HGT TMP RH UGRD VGRD
# A box whose answer could be larger than this is refused: the bound counts every field at
# 16 bits a point, more than any of them packs to.
MAX_ANSWER_BYTES = 2_000_000
MESSAGE_OVERHEAD = 179  # the octets of one message besides its packed values
HUGE_AT_LEAST = 3 * 1024 * 1024
DEFAULT_RETRY_AFTER = 60

# Each mode decides how a filter request is answered; "ok" is the service behaving.
MODES = (
    "ok",
    "500",
    "503",
    "403",
    "429",  # with Retry-After
    "newest-404",  # the newest published run is not there (late), older ones are
    "cut",  # the answer's Content-Length, then the body cut inside its last message, closed
    "cut-unsized",  # the same without a length, as an HTTP/1.0 server sends it
    "html",  # an HTML error page with status 200
    "drip",  # the normal answer, its head at once, then one byte a second
    "silent",  # the request read, never answered until the stand-in ends
    "huge",  # the answer's messages repeated to at least 3 MiB: valid GRIB2, too much of it
)
LONGITUDES = ("360", "180")  # 0..360 as the service writes them, or -180..180

DIR_FORM = re.compile(r"^/gfs\.(\d{8})/(\d{2})/atmos$")
FILE_FORM = re.compile(r"^gfs\.t(\d{2})z\.pgrb2\.0p25\.f(\d{3})$")
LEVEL_KEY = re.compile(r"^lev_(\d+)_mb$")
NUMBER = re.compile(r"^[+-]?(\d+(\.\d*)?|\.\d+)$")

TIME_FORMATS = ("%Y%m%d_%H%M", "%Y-%m-%dT%H:%M:%SZ", "%Y-%m-%dT%H:%MZ", "%Y-%m-%dT%H:%M:%S")


def parse_time(text):
    """A UTC time: 2026-01-01T17:00:00Z or 20260101_1700."""
    for layout in TIME_FORMATS:
        try:
            return dt.datetime.strptime(text.strip(), layout).replace(tzinfo=dt.timezone.utc)
        except ValueError:
            pass
    return None


def iso(when):
    return when.strftime("%Y-%m-%dT%H:%M:%SZ")


def run_text(run):
    return run.strftime("%Y-%m-%dT%HZ")


def newest_run(now):
    """The newest run whose files are published at `now`."""
    published = now - PUBLISHED_AFTER
    epoch = dt.datetime(1970, 1, 1, tzinfo=dt.timezone.utc)
    runs = (published - epoch) // RUN_SPACING
    return epoch + runs * RUN_SPACING


# ---- reading a filter request


class Request:
    """A filter request read: the run, the forecast hour, the fields, the grid."""

    def __init__(self, dir_date, dir_hour, file_hour, forecast_hour, variables, levels, rows, columns, north_index, west_index):
        self.dir_date, self.dir_hour, self.file_hour = dir_date, dir_hour, file_hour
        self.forecast_hour = forecast_hour
        self.variables = variables
        self.levels = levels
        self.rows, self.columns = rows, columns
        self.north_index, self.west_index = north_index, west_index  # in STEPs from 0, 0

    @property
    def messages(self):
        return len(self.variables) * len(self.levels)

    @property
    def points(self):
        return self.rows * self.columns

    def size_bound(self):
        return self.messages * (MESSAGE_OVERHEAD + 2 * self.points)


def read_request(query):
    """The request of a filter query (parse_qs output), or (None, status, text): 400 for a
    request that is malformed, before any file is looked for."""

    def single(name):
        values = query.get(name)
        return values[-1] if values else None

    directory, name = single("dir"), single("file")
    if directory is None or name is None:
        return None, 400, "dir and file needed"
    found_dir, found_file = DIR_FORM.match(directory), FILE_FORM.match(name)
    if not found_dir:
        return None, 400, f"dir {directory[:40]!r} is not /gfs.YYYYMMDD/HH/atmos"
    if not found_file:
        return None, 400, f"file {name[:40]!r} is not gfs.tHHz.pgrb2.0p25.fFFF"

    variables, levels = [], []
    for key in query:
        if key == "all_var":
            variables.extend(VARIABLES)
        elif key.startswith("var_"):
            if key[4:] not in VARIABLES:
                return None, 400, f"{key[:24]}: this stand-in has {' '.join(VARIABLES)}"
            variables.append(key[4:])
        elif key == "all_lev":
            levels.extend(world.LEVELS_HPA)
        elif key.startswith("lev_"):
            level = LEVEL_KEY.match(key)
            if not level or int(level.group(1)) not in world.LEVELS_HPA:
                return None, 400, f"{key[:24]}: this stand-in has the levels {' '.join(f'lev_{p}_mb' for p in world.LEVELS_HPA)}"
            levels.append(int(level.group(1)))
    if not variables:
        return None, 400, "no variable chosen (var_NAME=on or all_var=on)"
    if not levels:
        return None, 400, "no level chosen (lev_NNN_mb=on or all_lev=on)"
    # In the order the service's own files hold them: level by level from the top, each
    # level's fields in one order. A client must not count on it.
    variables = [v for v in VARIABLES if v in variables]
    levels = sorted(set(levels))

    if "subregion" in query:
        edges = {}
        for edge in ("toplat", "bottomlat", "leftlon", "rightlon"):
            text = single(edge)
            if text is None or not NUMBER.match(text.strip()):
                return None, 400, f"subregion needs toplat, bottomlat, leftlon and rightlon in degrees ({edge})"
            edges[edge] = float(text)
        north, south, west, east = edges["toplat"], edges["bottomlat"], edges["leftlon"], edges["rightlon"]
        if not (-90 <= south < north <= 90):
            return None, 400, "bottomlat must be below toplat, both in -90..90"
        if not (-180 <= west <= 360 and -180 <= east <= 360):
            return None, 400, "leftlon and rightlon must be in -180..360"
        if not west < east:
            return None, 400, "leftlon must be west of rightlon (a box across the 180th meridian runs past 180: 170 to 190)"
        if east - west > 360:
            return None, 400, "the box is wider than the earth"
    else:
        north, south, west, east = 90.0, -90.0, 0.0, 360.0  # no subregion: the whole globe

    # The grid points in the box, edges included, the box widened to the next grid point.
    slack = 1e-9
    north_index = math.ceil(north / STEP - slack)
    south_index = math.floor(south / STEP + slack)
    west_index = math.floor(west / STEP + slack)
    east_index = math.ceil(east / STEP - slack)
    rows = north_index - south_index + 1
    columns = min(east_index - west_index + 1, COLUMNS_AROUND)

    request = Request(
        found_dir.group(1), int(found_dir.group(2)), int(found_file.group(1)), int(found_file.group(2)),
        variables, levels, rows, columns, north_index, west_index,
    )
    return request, 200, ""


def find_run(request, now, mode):
    """The run the request's file belongs to, or an error text for a 404: a file that is
    not (yet, or any more) on the service."""
    try:
        run = dt.datetime.strptime(request.dir_date, "%Y%m%d").replace(hour=request.dir_hour, tzinfo=dt.timezone.utc)
    except ValueError:
        return None, "no such directory"
    if request.dir_hour % 6 or request.file_hour != request.dir_hour:
        return None, "no such file in that directory"
    if request.forecast_hour > LAST_FORECAST_HOUR:
        return None, "no such forecast hour"
    if run + PUBLISHED_AFTER > now:
        return None, "run not published yet"
    if now - run > KEPT:
        return None, "run no longer kept"
    if mode == "newest-404" and run == newest_run(now):
        return None, "run late"
    return run, None


class Grid:
    """The latitudes and longitudes of a request's grid, and its GRIB2 description."""

    def __init__(self, request, longitudes):
        self.lats = [(request.north_index - r) * STEP for r in range(request.rows)]
        lons = [(request.west_index + c) * STEP for c in range(request.columns)]
        if longitudes == "360":
            self.lons = [lon % 360.0 for lon in lons]
        else:
            self.lons = [(lon + 180.0) % 360.0 - 180.0 for lon in lons]
        self.grib = grib2_writer.Grid(
            self.lats[0], self.lats[-1], self.lons[0], self.lons[-1], request.columns, request.rows, STEP
        )


def encode(request, run, longitudes):
    """The GRIB2 file of a request: one message a field and level."""
    grid = Grid(request, longitudes)
    valid = run.timestamp() + request.forecast_hour * 3600
    fields = world.grid(grid.lats, grid.lons, request.levels, valid)
    out = []
    for level in sorted(request.levels):  # from 100 hPa down: the top first
        for name in request.variables:
            out.append(grib2_writer.message(name, level, run, request.forecast_hour, grid.grib, fields[level][name]))
    return out


# ---- answering


HTML_ERROR = b"""<!DOCTYPE html>
<html><head><title>NOMADS - error</title></head>
<body><h2>Sorry, the data server is busy.</h2>
<p>Please try again later.</p>
<hr><address>Apache Server at 127.0.0.1 Port 443</address></body></html>
"""


class Answer:
    """What a filter request gets: status, headers, body, and how the body is sent."""

    def __init__(self, status, body=b"", content_type="text/plain", headers=None, style="whole"):
        self.status = status
        self.body = body
        self.content_type = content_type
        self.headers = headers or {}
        self.style = style  # whole, drip, silent, cut or cut-unsized
        self.sent = body  # what goes out: less than body when cut
        self.messages = 0
        self.points = 0
        self.run = None
        self.forecast_hour = None


def answer_for(mode, query, now, state):
    """The answer a filter request gets in `mode` (state: retry_after, longitudes)."""
    if mode == "silent":
        return Answer(0, style="silent")
    if mode in ("500", "503", "403"):
        text = {"500": "Internal Server Error", "503": "Service Unavailable", "403": "Forbidden"}[mode]
        return Answer(int(mode), f"{text}\n".encode())
    if mode == "429":
        return Answer(429, b"Too Many Requests\n", headers={"Retry-After": str(state.retry_after)})
    if mode == "html":
        return Answer(200, HTML_ERROR, content_type="text/html; charset=UTF-8")

    request, status, text = read_request(query)
    if request is None:
        return Answer(status, f"Bad request: {text}\n".encode())
    if request.size_bound() > MAX_ANSWER_BYTES:
        return Answer(
            400,
            f"Bad request: {request.points} points x {request.messages} fields is too large "
            f"(an answer of up to {request.size_bound()} bytes; at most {MAX_ANSWER_BYTES}): ask a smaller subregion\n".encode(),
        )
    run, missing = find_run(request, now, mode)
    if run is None:
        return Answer(404, f"Data file is not present: {missing}\n".encode())
    messages = encode(request, run, state.longitudes)
    body = b"".join(messages)
    copies = HUGE_AT_LEAST // len(body) + 1 if mode == "huge" else 1
    style = mode if mode in ("drip", "cut", "cut-unsized") else "whole"
    answer = Answer(200, body * copies, content_type="application/octet-stream", style=style)
    answer.messages, answer.points = len(messages) * copies, request.points
    answer.run, answer.forecast_hour = run, request.forecast_hour
    if style in ("cut", "cut-unsized"):
        # Inside the last message: every message but the last arrives whole.
        answer.sent = body[: len(body) - len(messages[-1]) // 2]
    return answer


# ---- state shared by the request threads


class ServiceState:
    def __init__(self, now, mode, retry_after, longitudes, log):
        self.lock = threading.Lock()
        self.fixed_now = now  # None: the machine's UTC clock
        self.mode = mode
        self.mode_left = None  # filter requests left in a mode set `for=N`, then mode_after
        self.mode_after = mode
        self.retry_after = retry_after
        self.longitudes = longitudes
        self.requests = 0
        self.log_file = log
        self.stopping = threading.Event()

    def now(self):
        if self.fixed_now is not None:
            return self.fixed_now
        return dt.datetime.now(dt.timezone.utc).replace(microsecond=0)

    def take_mode(self):
        """The mode for this request; counts down a mode set `for=N`. Under the lock."""
        mode = self.mode
        if self.mode_left is not None:
            self.mode_left -= 1
            if self.mode_left <= 0:
                self.mode, self.mode_left = self.mode_after, None
        return mode

    def describe(self):
        left = "" if self.mode_left is None else f" for={self.mode_left} then={self.mode_after}"
        now = self.now()
        return (
            f"mode={self.mode}{left} now={iso(now)} clock={'fixed' if self.fixed_now else 'real'} "
            f"newest_run={run_text(newest_run(now))} retry_after={self.retry_after} "
            f"longitudes={self.longitudes} requests={self.requests}"
        )

    def log(self, text):
        stamp = dt.datetime.now(dt.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z"
        with self.lock:
            self.log_file.write(f"{stamp} {text}\n")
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
    if single("retry-after") is not None:
        if not single("retry-after").isdigit():
            return "retry-after needs a whole number"
        changes["retry-after"] = int(single("retry-after"))
    if single("now") is not None:
        if single("now") == "real":
            changes["now"] = None
        else:
            changes["now"] = parse_time(single("now"))
            if changes["now"] is None:
                return "now needs real or a time such as 2026-01-01T17:00:00Z or 20260101_1700"
    if single("longitudes") is not None:
        if single("longitudes") not in LONGITUDES:
            return f"longitudes needs {' or '.join(LONGITUDES)}"
        changes["longitudes"] = single("longitudes")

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
        if "now" in changes:
            state.fixed_now = changes["now"]
        if "longitudes" in changes:
            state.longitudes = changes["longitudes"]
    return None


# ---- HTTP


class ModelServer(http.server.ThreadingHTTPServer):
    daemon_threads = True  # a silent or dripping answer must not hold the exit

    def __init__(self, port, state):
        self.state = state
        super().__init__(("127.0.0.1", port), RequestHandler)


class RequestHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 60  # a connection that never sends its request does not hold a thread for ever

    def version_string(self):
        return "model-service-standin/1"

    def log_message(self, format, *args):  # the state's log has every request already
        pass

    def log_error(self, format, *args):  # a request too malformed to reach do_GET, a time-out
        self.server.state.log(
            f"other mode={self.server.state.mode} client={self.client_address[0]} error={quoted(format % args)}"
        )

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        if url.path == CONTROL_PATH:
            self.control(query)
        elif url.path == FILTER_PATH:
            self.filter(query)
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

    def filter(self, query):
        state = self.server.state
        with state.lock:
            state.requests += 1
            number = state.requests
            mode = state.take_mode()
        answer = answer_for(mode, query, state.now(), state)
        status = "-" if answer.style == "silent" else answer.status
        extra = f" request={number} messages={answer.messages} points={answer.points} bytes={len(answer.body)}"
        if answer.run is not None:
            extra += f" run={run_text(answer.run)} fhour={answer.forecast_hour}"
        if answer.style != "whole":
            extra += f" sent={answer.style}"
        if answer.style in ("cut", "cut-unsized"):
            extra += f" cut_at={len(answer.sent)}"
        # Logged before the answer goes out, so that a silent or dripping answer shows too.
        self.log_request_line("request", mode, status, extra)
        if answer.style == "silent":
            state.stopping.wait()
            self.close_connection = True
        elif answer.style == "drip":
            self.send_drip(answer)
        elif answer.style in ("cut", "cut-unsized"):
            self.send_cut(answer)
        else:
            self.send_whole(answer)

    def send_head(self, answer, sized=True):
        self.send_response(answer.status)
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
            self.send_head(answer)
            if self.command != "HEAD":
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
            else:
                self.send_head(answer)
            self.wfile.write(answer.sent)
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
        description="Local stand-in for the weather service's GFS 0.25 degree grib filter (127.0.0.1 only)."
    )
    parser.add_argument("--port", type=int, default=0, help="port to listen on; 0 (default) picks a free one")
    parser.add_argument("--port-file", help="write the port listened on to this file (whole, then renamed)")
    parser.add_argument("--log", help="append one line per request here (default: standard error)")
    parser.add_argument(
        "--now", help="fix the service's clock, e.g. 2026-01-01T17:00:00Z or 20260101_1700 (default: the machine's UTC clock)"
    )
    parser.add_argument("--mode", default="ok", choices=MODES, help="how filter requests are answered at start")
    parser.add_argument("--retry-after", type=int, default=DEFAULT_RETRY_AFTER, help="seconds in the Retry-After of a 429")
    parser.add_argument(
        "--longitudes",
        default="360",
        choices=LONGITUDES,
        help="the answer's grids' longitudes: 360 for 0..360, as the service writes them (default), 180 for -180..180",
    )
    parser.add_argument("--max-seconds", type=float, default=0, help="end by itself after this long (0 = never)")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_arguments(argv)
    now = None
    if args.now:
        now = parse_time(args.now)
        if now is None:
            print(f"model_service: --now {args.now!r} is no time", file=sys.stderr)
            return 2
    log = open(args.log, "a", encoding="utf-8") if args.log else sys.stderr
    state = ServiceState(now, args.mode, args.retry_after, args.longitudes, log)
    try:
        server = ModelServer(args.port, state)
    except OSError as e:
        print(f"model_service: cannot listen on 127.0.0.1:{args.port}: {e.strerror}", file=sys.stderr)
        return 2
    port = server.server_address[1]

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    serving = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
    serving.start()
    state.log(f"start port={port} pid={os.getpid()} {state.describe()}")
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

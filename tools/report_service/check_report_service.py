#!/usr/bin/env python3
"""Self-check of the report service stand-in.

Starts report_service.py, asks every kind of data request and every mode over HTTP, reads
its log, and ends it by its PID (SIGTERM) while a silent and a dripping answer still hold
their connections. Expected answers come from reading the corpus here, independently of the
stand-in. Prints `ok:` or `FAILED:` per check and `N passed, N failed`; exits non-zero on a
failure. Bounded: each request has a short time-out and the whole run takes some seconds.
"""

import argparse
import csv
import datetime as dt
import http.client
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, str(HERE))
from free_port import free_port  # noqa: E402

SERVICE = HERE / "report_service.py"
PROXY = HERE / "proxy.py"
DEFAULT_DATA = HERE.parents[1] / "data" / "metar" / "awc-2014-09-26.csv"
AGENT = "report-service-check/1.0"
TIMEOUT = 3.0
HUGE_BYTES = 5 * 1024 * 1024

EGLL = "METAR EGLL 262120Z VRB03KT 9999 FEW041 17/12 Q1026 NOSIG"
KJFK = "METAR KJFK 262051Z 01008KT 10SM FEW060 26/11 A3016 RMK AO2 SLP212 T02560106 56015"
BOTH = "/api/data/metar?ids=KJFK,EGLL&format=raw"
CORPUS_NOW = dt.datetime(2014, 9, 26, 21, 35, tzinfo=dt.timezone.utc)  # its newest report
EGLL_TIME = dt.datetime(2014, 9, 26, 21, 20, tzinfo=dt.timezone.utc)
data_requests_made = 0  # GETs of the data path, each of which must have its log line


class Results:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, condition, detail=""):
        if condition:
            self.passed += 1
            print(f"ok: {name}")
        else:
            self.failed += 1
            print(f"FAILED: {name}" + (f": {detail}" if detail else ""))
        return condition


def read_corpus(path):
    """station -> (latitude or None, longitude or None), read straight from the CSV."""
    with open(path, newline="", encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = next(n for n, line in enumerate(lines) if line.startswith("raw_text,"))
    rows = csv.reader(lines[start:])
    header = next(rows)
    station, lat, lon = (header.index(name) for name in ("station_id", "latitude", "longitude"))

    def number(text):
        return float(text) if text else None

    return {row[station]: (number(row[lat]), number(row[lon])) for row in rows}


def stations_in(corpus, min_lat, min_lon, max_lat, max_lon):
    found = set()
    for station, (lat, lon) in corpus.items():
        if lat is None or lon is None or not min_lat <= lat <= max_lat:
            continue
        if (min_lon <= lon <= max_lon) if min_lon <= max_lon else (lon >= min_lon or lon <= max_lon):
            found.add(station)
    return found


class Service:
    """One stand-in process, started with a port file and ended by its PID."""

    def __init__(self, workdir, name, *args, script=SERVICE):
        self.port_file = Path(workdir) / f"{name}.port"
        self.log_file = Path(workdir) / f"{name}.log"
        self.stderr_file = open(Path(workdir) / f"{name}.stderr", "w+")
        command = [sys.executable, str(script), "--port-file", str(self.port_file), "--log", str(self.log_file)]
        # A safety net only: the check ends it by PID long before.
        command += ["--max-seconds", "120", *args]
        self.process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=self.stderr_file)
        self.port = None

    def wait_for_port(self, seconds=10.0):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.process.poll() is None:
            if self.port_file.exists():
                self.port = int(self.port_file.read_text())
                return True
            time.sleep(0.05)
        return False

    def wait_for_exit(self, seconds):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def stop(self, seconds=5.0):
        """SIGTERM to this process; its exit code, or None when it had to be killed."""
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGTERM)
        code = self.wait_for_exit(seconds)
        if code is None:
            os.kill(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.stderr_file.close()
        return code

    def log_lines(self):
        return self.log_file.read_text().splitlines() if self.log_file.exists() else []

    def stderr(self):
        self.stderr_file.seek(0)
        return self.stderr_file.read()


def get(port, path, agent=AGENT, method="GET", timeout=TIMEOUT):
    """(status, headers as a dict with lower-case names, body) of one request."""
    global data_requests_made
    if method == "GET" and path.startswith(("/api/data/metar?", "/hop/")):
        data_requests_made += 1
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        connection.putrequest(method, path, skip_accept_encoding=True)
        if agent is not None:
            connection.putheader("User-Agent", agent)
        connection.endheaders()
        response = connection.getresponse()
        body = response.read()
        return response.status, {k.lower(): v for k, v in response.getheaders()}, body
    finally:
        connection.close()


def lines_of(body):
    return body.decode("ascii").splitlines()


def control(port, query):
    status, _, body = get(port, f"/control?{query}")
    return status, body.decode("ascii", "replace")


def time_group(line):
    """The DDHHMM of a report line (after an optional METAR/SPECI)."""
    words = line.split()
    if words[0] in ("METAR", "SPECI"):
        words = words[1:]
    return words[1][:6]


def open_raw(port, path):
    global data_requests_made
    data_requests_made += 1
    sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
    sock.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: {AGENT}\r\n\r\n".encode())
    return sock


def check_data_requests(r, port, corpus):
    status, headers, body = get(port, BOTH)
    r.check("two stations: both reports, newest first", status == 200 and lines_of(body) == [EGLL, KJFK], body[:300])
    r.check("raw answer is text/plain", headers.get("content-type", "").startswith("text/plain"), headers)

    # query, status, report lines expected (None: not compared here)
    table = [
        ("ids lower case, spaces, repeats", "ids=egll,%20EGLL,&format=raw", 200, [EGLL]),
        ("format left out means raw", "ids=EGLL", 200, [EGLL]),
        ("date before a report leaves it out", "ids=KJFK,EGLL&date=20140926_2100", 200, [KJFK]),
        ("date in ISO form", "ids=KJFK,EGLL&date=2014-09-26T21:00:00Z", 200, [KJFK]),
        ("date after now is now", "ids=KJFK,EGLL&date=20140927_0000", 200, [EGLL, KJFK]),
        ("date before the 15 days kept", "ids=KJFK,EGLL&date=20140910_2100", 204, []),
        ("date before every report", "ids=KJFK,EGLL&date=20140926_2000", 204, []),
        ("hours window leaves out an older report", "ids=KJFK,EGLL&hours=0.5", 200, [EGLL]),
        ("station that does not exist", "ids=ZZZZ&format=raw", 204, []),
        ("ids and bbox both filter", "ids=KJFK,EGLL&bbox=51,-1,52,1", 200, [EGLL]),
        ("bbox with too few numbers", "bbox=51,-1,52&format=raw", 400, None),
        ("bbox with words", "bbox=a,b,c,d&format=raw", 400, None),
        ("bbox latitudes reversed", "bbox=52,-1,51,1&format=raw", 400, None),
        ("bbox latitude out of range", "bbox=51,-1,95,1&format=raw", 400, None),
        ("unknown format", "ids=EGLL&format=xyz", 400, None),
        ("neither ids nor bbox", "format=raw", 400, None),
        ("empty ids", "ids=&format=raw", 400, None),
        ("malformed station identifier", "ids=EG-LL&format=raw", 400, None),
        ("malformed date", "ids=EGLL&date=2014-13-45", 400, None),
        ("hours below zero", "ids=EGLL&hours=-1", 400, None),
    ]
    for name, query, want_status, want_lines in table:
        status, _, body = get(port, f"/api/data/metar?{query}")
        fine = status == want_status and (want_lines is None or lines_of(body) == want_lines)
        r.check(f"{name} -> {want_status}", fine, f"got {status} {body[:200]!r}")

    # Boxes against the corpus read here: every station inside, none outside.
    for name, box in [("around London", (51, -1, 52, 1)), ("across the 180th meridian", (50, 170, 60, -170))]:
        status, _, body = get(port, "/api/data/metar?bbox=" + ",".join(map(str, box)) + "&format=raw")
        got = {line.split()[1] for line in lines_of(body)} if status == 200 else set()
        want = stations_in(corpus, *box)
        r.check(f"bbox {name}: the corpus's stations in it", want and got == want, f"{status} got {sorted(got)} want {sorted(want)}")

    status, _, body = get(port, "/api/data/metar?bbox=-90,-180,90,180&format=raw")
    lines = lines_of(body) if status == 200 else []
    r.check("whole world: at most 400 reports", len(lines) == 400, f"{status} {len(lines)} lines")
    groups = [time_group(line) for line in lines]
    r.check("whole world: newest first", groups == sorted(groups, reverse=True), groups[:5])

    some = sorted(corpus)[:401]
    status, _, body = get(port, "/api/data/metar?format=raw&ids=" + ",".join(some[:400]))
    r.check("400 ids: 400 reports", status == 200 and len(lines_of(body)) == 400, f"{status}")
    status, _, body = get(port, "/api/data/metar?format=raw&ids=" + ",".join(some))
    r.check("401 ids -> 400", status == 400, f"{status} {body[:100]!r}")

    status, _, _ = get(port, "/api/data/taf?ids=EGLL")
    r.check("unknown path -> 404", status == 404, status)
    status, _, _ = get(port, "/api/data/metar?ids=EGLL", method="POST")
    r.check("POST -> 405", status == 405, status)
    status, _, body = get(port, "/api/data/metar?ids=EGLL", agent=None)
    r.check("a request without User-Agent is answered", status == 200 and lines_of(body) == [EGLL], status)

    global data_requests_made
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=TIMEOUT)
    try:
        answers = []
        for station in ("EGLL", "KJFK"):
            connection.request("GET", f"/api/data/metar?ids={station}", headers={"User-Agent": AGENT})
            data_requests_made += 1
            response = connection.getresponse()
            answers.append(lines_of(response.read()))
    finally:
        connection.close()
    r.check("two requests on one kept-alive connection", answers == [[EGLL], [KJFK]], answers)

    sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
    sock.sendall(b"NOTHTTP\r\n\r\n")
    reply = sock.recv(4096)
    sock.close()
    # Too malformed for a status line: the error page alone, as HTTP/0.9 would have it.
    r.check("a malformed request line -> 400", b"Error code: 400" in reply, reply[:200])


def check_control(r, port):
    status, text = control(port, "")
    r.check("control without change tells the state", status == 200 and "mode=ok" in text, text)
    for query in ("mode=bogus", "for=2", "mode=500&for=0", "retry-after=soon", "now=yesterday", "prefix=maybe"):
        status, text = control(port, query)
        r.check(f"control {query} -> 400", status == 400, f"{status} {text}")
    status, text = control(port, "")
    r.check("a refused control changes nothing", "mode=ok " in text and "retry_after=60 " in text, text)

    control(port, "now=2014-09-26T21:00:00Z")
    status, _, body = get(port, BOTH)
    r.check("now set earlier: a newer report left out", status == 200 and lines_of(body) == [KJFK], body[:200])
    control(port, "now=20140926_2135")

    control(port, "prefix=no")
    status, _, body = get(port, BOTH)
    bare = [EGLL.split(" ", 1)[1], KJFK.split(" ", 1)[1]]
    r.check("prefix=no: lines without METAR", status == 200 and lines_of(body) == bare, body[:200])
    control(port, "prefix=yes")

    control(port, "rate-limit=3")
    statuses = []
    for _ in range(4):
        status, headers, _ = get(port, BOTH)
        statuses.append((status, headers.get("retry-after")))
    r.check(
        "rate limit 3 a minute: the fourth gets 429 with Retry-After",
        statuses == [(200, None)] * 3 + [(429, "60")],
        statuses,
    )
    control(port, "rate-limit=0")

    control(port, "mode=500&for=2")
    statuses = [get(port, BOTH)[0] for _ in range(3)]
    r.check("mode for 2 requests, then back", statuses == [500, 500, 200], statuses)


def check_modes(r, port):
    """Each mode set at run time, asked for the same two stations."""
    modified = lambda line, group: line.replace(time_group(line) + "Z", group + "Z")  # noqa: E731

    def lines_are(expected):
        return lambda status, headers, body: status == 200 and lines_of(body) == expected

    # mode, extra control, predicate on (status, headers, body)
    table = [
        ("ok", "", lines_are([EGLL, KJFK])),
        ("empty", "", lambda s, h, b: s == 200 and b == b""),
        ("204", "", lambda s, h, b: s == 204 and b == b""),
        ("400", "", lambda s, h, b: s == 400),
        ("429", "", lambda s, h, b: s == 429 and h.get("retry-after") == "60"),
        ("429", "&retry-after=7", lambda s, h, b: s == 429 and h.get("retry-after") == "7"),
        ("429-bare", "", lambda s, h, b: s == 429 and "retry-after" not in h),
        ("500", "", lambda s, h, b: s == 500),
        (
            "html",
            "",
            lambda s, h, b: s == 200 and h.get("content-type", "").startswith("text/html") and b.startswith(b"<!DOCTYPE html>"),
        ),
        ("garbage", "", lambda s, h, b: s == 200 and len(b) == 4096 and any(byte > 127 for byte in b)),
        ("huge", "", lambda s, h, b: s == 200 and h.get("content-length") == str(HUGE_BYTES) and len(b) == HUGE_BYTES),
        ("huge-unsized", "", lambda s, h, b: s == 200 and "content-length" not in h and len(b) == HUGE_BYTES),
        (
            "unknown-stations",
            "",
            lines_are([EGLL.replace(" EGLL ", " ZZZ1 "), KJFK.replace(" KJFK ", " ZZZ2 ")]),
        ),
        (
            "duplicates",
            "",
            lines_are([EGLL, EGLL, modified(EGLL, "262020"), KJFK, KJFK, modified(KJFK, "261951")]),
        ),
        ("old", "", lines_are([modified(EGLL, "261720"), modified(KJFK, "261651")])),
    ]
    for mode, extra, fine in table:
        status, text = control(port, f"mode={mode}{extra}")
        if not r.check(f"control mode={mode}{extra}", status == 200 and f"mode={mode} " in text, text):
            continue
        status, headers, body = get(port, BOTH)
        r.check(f"mode {mode}{extra} answers as it should", fine(status, headers, body), f"{status} {headers} {body[:120]!r}")

    control(port, "mode=garbage&seed=5")
    first, second = get(port, BOTH)[2], get(port, BOTH)[2]
    control(port, "seed=6")
    third = get(port, BOTH)[2]
    r.check("garbage: the same bytes for a seed, others for another", first == second and first != third)

    control(port, "mode=ok&retry-after=60")
    status, headers, body = get(port, "/api/data/metar?bbox=51,-1,95,1")
    r.check("a fault-free mode still refuses a bad request", status == 400, status)
    control(port, "mode=duplicates")
    status, _, _ = get(port, "/api/data/metar?bbox=51,-1,95,1")
    r.check("duplicates mode refuses a bad request too", status == 400, status)


def read_to_close(sock):
    data = b""
    try:
        while True:
            chunk = sock.recv(4096)
            if not chunk:
                break
            data += chunk
    except socket.timeout:
        return None  # never closed
    finally:
        sock.close()
    return data


def check_cut_modes(r, port):
    """The answer cut inside its last line (KJFK's dew point 11 as 1), then the connection
    closed; read raw, since an HTTP client refuses the sized and the chunked one."""
    whole = f"{EGLL}\n{KJFK}\n".encode()
    cut = whole[: whole.index(b" 26/11 ") + len(b" 26/1")]
    # mode, what the head must hold, what it must not, the body as it comes on the wire
    table = [
        ("cut-unsized", [b"HTTP/1.0 200", b"Connection: close"], [b"Content-Length", b"Transfer-Encoding"], cut),
        ("cut-sized", [b"HTTP/1.1 200", f"Content-Length: {len(whole)}".encode()], [b"Transfer-Encoding"], cut),
        (
            "cut-chunked",
            [b"HTTP/1.1 200", b"Transfer-Encoding: chunked"],
            [b"Content-Length"],
            b"%x\r\n%s\r\n" % (len(cut), cut),  # and no last chunk
        ),
    ]
    for mode, head_has, head_lacks, body_wanted in table:
        control(port, f"mode={mode}")
        reply = read_to_close(open_raw(port, BOTH))
        head, _, body = (reply or b"").partition(b"\r\n\r\n")
        fine = (
            reply is not None
            and all(text in head for text in head_has)
            and not any(text in head for text in head_lacks)
            and body == body_wanted
        )
        r.check(f"mode {mode}: cut inside the last line, then closed", fine, reply[:400] if reply else "not closed")
    control(port, "mode=cut-sized")
    status, _, body = get(port, "/api/data/metar?ids=NONE&format=raw")
    r.check("cut modes: nothing found is a whole 204", status == 204 and body == b"", status)
    control(port, "mode=ok")


def check_slow_modes(r, port):
    """drip and silent, without waiting for them: returns the sockets they hold."""
    control(port, "mode=drip")
    drip = open_raw(port, BOTH)
    head = b""
    deadline = time.monotonic() + 2.0
    try:
        while b"\r\n\r\n" not in head and time.monotonic() < deadline:
            head += drip.recv(4096)
    except socket.timeout:
        pass
    header, _, body = head.partition(b"\r\n\r\n")
    r.check("drip: the head at once", header.startswith(b"HTTP/1.1 200") and b"Content-Length: 139" in header, head[:200])
    drip.settimeout(0.3)
    start = time.monotonic()
    while time.monotonic() - start < 2.5:
        try:
            chunk = drip.recv(4096)
        except socket.timeout:
            continue
        if not chunk:
            break
        body += chunk
    r.check("drip: about one byte a second", 1 <= len(body) <= 4 and EGLL.encode().startswith(body), body)

    control(port, "mode=silent")
    silent = open_raw(port, BOTH)
    silent.settimeout(1.0)
    try:
        got = silent.recv(1)
        r.check("silent: connection accepted, nothing answered", False, f"got {got!r}")
    except socket.timeout:
        r.check("silent: connection accepted, nothing answered", True)
    control(port, "mode=ok")
    status, _, body = get(port, BOTH)
    r.check("answers others while one connection is held silent", status == 200, status)
    return drip, silent


def check_redirect_modes(r, port):
    """redirect, redirect-loop and redirect-stall, one hop at a time (nothing is followed here)."""
    control(port, "mode=redirect&redirects=2")
    path, statuses, locations = BOTH, [], []
    for _ in range(4):
        status, headers, body = get(port, path)
        statuses.append(status)
        if status != 302:
            break
        locations.append(headers.get("location", ""))
        url = urllib.parse.urlsplit(locations[-1])
        path = f"{url.path}?{url.query}"
    first = f"http://127.0.0.1:{port}/hop/1{BOTH}"
    r.check("redirect: two redirects, then the answer", statuses == [302, 302, 200] and lines_of(body) == [EGLL, KJFK], statuses)
    r.check("redirect: an absolute Location on the same host, under /hop/", locations[:1] == [first], locations)
    control(port, "mode=redirect-loop")
    status, headers, _ = get(port, BOTH)
    r.check("redirect-loop: to the URL asked", status == 302 and headers.get("location") == f"http://127.0.0.1:{port}{BOTH}", headers)
    control(port, "mode=redirect-stall")
    start = time.monotonic()
    status, headers, _ = get(port, BOTH, timeout=10)
    late = time.monotonic() - start
    hop = urllib.parse.urlsplit(headers.get("location", ""))
    r.check("redirect-stall: a redirect after 4 s", status == 302 and 3.5 <= late < 6, f"{status} after {late:.1f} s")
    control(port, "mode=ok&redirects=5")
    silent = open_raw(port, f"{hop.path}?{hop.query}")
    silent.settimeout(1.0)
    try:
        got = silent.recv(1)
        r.check("redirect-stall: its hop answers nothing", False, f"got {got!r}")
    except socket.timeout:
        r.check("redirect-stall: its hop answers nothing", hop.path.startswith("/hop/stall/"), hop.path)
    return silent


def check_proxy(r, workdir, port):
    """proxy.py in front of the stand-in: a GET in absolute form for a host and port where
    nothing listens is forwarded; its own script and counts; CONNECT refused."""
    global data_requests_made
    proxy = Service(workdir, "proxy", "--upstream", str(port), script=PROXY)
    try:
        if not r.check("proxy: starts and writes its port file", proxy.wait_for_port(), proxy.stderr()):
            return
        nowhere = f"http://127.0.0.2:{free_port()}{BOTH}"
        sock = socket.create_connection(("127.0.0.1", proxy.port), timeout=TIMEOUT)
        sock.sendall(f"GET {nowhere} HTTP/1.1\r\nHost: 127.0.0.2\r\nUser-Agent: {AGENT}\r\n\r\n".encode())
        data_requests_made += 1
        answer = read_to_close(sock) or b""
        head, _, body = answer.partition(b"\r\n\r\n")
        r.check("proxy: forwards a GET in absolute form", head.startswith(b"HTTP/1.1 200") and lines_of(body) == [EGLL, KJFK], answer[:200])
        r.check("proxy: closes after the answer", b"Connection: close" in head, head)
        status, _, body = get(proxy.port, "/proxy.pac")
        r.check("proxy: its auto-config script", status == 200 and f"PROXY 127.0.0.1:{proxy.port}".encode() in body, body)
        r.check("proxy: a script that cannot be had", get(proxy.port, "/broken.pac?1")[0] == 404)
        status, _, body = get(proxy.port, "/control")
        r.check("proxy: its counts", status == 200 and body == b"forwarded=1 pac=2\n", body)
        r.check("proxy: CONNECT refused", get(proxy.port, "127.0.0.2:443", method="CONNECT")[0] == 405)
    finally:
        r.check("proxy: ends by SIGTERM", proxy.stop() == 0)
    lines = proxy.log_lines()
    r.check("proxy: logs what it forwards", any(" forward " in line and f'url="{nowhere}"' in line for line in lines), lines)


def check_log(r, lines, made):
    requests = [line for line in lines if " request mode=" in line]
    r.check("log: one line per data request", len(requests) == made, f"{len(requests)} lines for {made} requests")
    r.check("log: the User-Agent", all(f'ua="{AGENT}"' in line or " ua=- " in line for line in requests))
    r.check("log: a request without User-Agent shows ua=-", sum(" ua=- " in line for line in requests) == 1)
    modes = {line.split(" mode=")[1].split()[0] for line in requests}
    r.check("log: the mode in force on each line", {"ok", "drip", "silent", "huge", "429-bare", "cut-unsized"} <= modes, sorted(modes))
    r.check("log: the silent request before its (missing) answer", any("mode=silent" in line and "status=-" in line for line in requests))
    r.check("log: a cut answer says where", any("sent=cut-chunked cut_at=100 " in line for line in requests))
    r.check("log: a redirect says where to", any("mode=redirect-hop " in line and " location=" in line for line in requests))
    r.check("log: control requests", any(" control mode=drip " in line for line in lines))
    r.check("log: a malformed request", any(" other mode=" in line and "NOTHTTP" in line for line in lines))
    r.check("log: start and stop", lines[:1] and " start port=" in lines[0] and " stop reason=signal" in lines[-1], lines[-1:])


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", default=str(DEFAULT_DATA), help="the reports' CSV (default: %(default)s)")
    args = parser.parse_args(argv)
    # Ended from outside (a time-out), the finally blocks still end the stand-ins by PID.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    r = Results()
    corpus = read_corpus(args.data)
    started = time.monotonic()

    with tempfile.TemporaryDirectory(prefix="report-service-check-") as workdir:
        service = Service(workdir, "main", "--data", args.data, "--rate-limit", "0")
        held = []
        try:
            if not r.check("starts and writes its port file", service.wait_for_port(), service.stderr()):
                service.stop()
                return 1
            port = service.port
            check_data_requests(r, port, corpus)
            check_control(r, port)
            check_modes(r, port)
            check_cut_modes(r, port)
            held = [check_redirect_modes(r, port)]
            check_proxy(r, workdir, port)
            held += check_slow_modes(r, port)
        finally:
            # Ended by its PID while the drip and silent connections are still open.
            code = service.stop()
            for sock in held:
                sock.close()
        r.check("SIGTERM ends it at once, exit code 0, holding connections", code == 0, f"exit code {code}")
        check_log(r, service.log_lines(), data_requests_made)

        # A given port, a start mode and no prefix; a free port refuses before.
        port = free_port()
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            refused = False
        except ConnectionRefusedError:
            refused = True
        r.check("free_port: a port where connections are refused", refused)
        second = Service(workdir, "second", "--data", args.data, "--port", str(port), "--mode", "500", "--prefix", "no")
        try:
            up = second.wait_for_port() and second.port == port
            r.check("listens on the port it is given", up, second.stderr())
            if up:
                r.check("start mode from the command line", get(port, BOTH)[0] == 500)
                control(port, "mode=ok")
                status, _, body = get(port, BOTH)
                r.check("--prefix no", status == 200 and lines_of(body)[0] == EGLL[len("METAR ") :], body[:100])
                third = Service(workdir, "third", "--data", args.data, "--port", str(port))
                r.check("a port in use: exit code 2", third.wait_for_exit(10) == 2, third.stderr())
                third.stop()
        finally:
            r.check("second instance ends by SIGTERM", second.stop() == 0)

        # Shifted to the machine's clock: the newest report is observed this minute, every
        # report moved by the same amount (EGLL's group as far from the newest as before).
        shifted = Service(workdir, "shifted", "--data", args.data, "--shift-to-now", "--rate-limit", "0")
        try:
            up = shifted.wait_for_port()
            r.check("--shift-to-now starts", up, shifted.stderr())
            if up:
                wall = dt.datetime.now(dt.timezone.utc)
                status, _, body = get(shifted.port, BOTH)
                _, state = control(shifted.port, "")
                now_text = state.split("now=")[1].split()[0] if "now=" in state else ""
                moved = dt.datetime.strptime(now_text, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=dt.timezone.utc)
                r.check("--shift-to-now: the clock is the machine's minute", abs((wall - moved).total_seconds()) < 120, state)
                group = time_group(lines_of(body)[0]) if status == 200 else ""
                egll = moved - (CORPUS_NOW - EGLL_TIME)
                r.check(
                    "--shift-to-now: a report's day-and-time group moved with it",
                    group == egll.strftime("%d%H%M"),
                    f"{group} != {egll:%d%H%M}",
                )
        finally:
            r.check("the shifted instance ends by SIGTERM", shifted.stop() == 0)

        missing = Service(workdir, "missing", "--data", str(Path(workdir) / "nothing.csv"))
        code = missing.wait_for_exit(10)
        r.check("a missing corpus: exit code 2 and a message", code == 2 and "cannot read" in missing.stderr(), missing.stderr())
        missing.stop()

        brief = Service(workdir, "brief", "--data", args.data, "--max-seconds", "0.5")
        code = brief.wait_for_exit(10)
        r.check("--max-seconds ends it by itself", code == 0 and "stop reason=max-seconds" in brief.log_file.read_text())
        brief.stop()

    print(f"report service check took {time.monotonic() - started:.1f} s")
    print(f"{r.passed} passed, {r.failed} failed")
    return 1 if r.failed else 0


if __name__ == "__main__":
    sys.exit(main())

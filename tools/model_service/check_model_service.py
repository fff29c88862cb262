#!/usr/bin/env python3
"""Self-check of the model service stand-in.

Starts model_service.py, asks it for boxes and forecast hours with the very query Nimbrel
sends (DEFAULT_WINDS_TEMPLATE, read from windsaloft/model_source.h), decodes every answer with
ecCodes (grib_ls, grib_get_data: Debian's libeccodes-tools) and compares every value at every
grid point with world.py's formulas within the packing's precision, and every message's
parameter, level, run, forecast hour and grid with what was asked. Then the 404s and 400s,
the control, every mode (drip and silent with short time-outs), the log, and the world's
claim that interpolation between grid points and hours is close to its formulas. Ends the
stand-ins by their PID. Prints `ok:` or `FAILED:` per check and `N passed, N failed`; exits
non-zero on a failure. Bounded: each request has a short time-out; about 15 s in all.
"""

import datetime as dt
import http.client
import json
import math
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO_ROOT = HERE.parents[1]
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "report_service"))
import world  # noqa: E402
from free_port import free_port  # noqa: E402

SERVICE = HERE / "model_service.py"
MODEL_SOURCE = REPO_ROOT / "windsaloft" / "model_source.h"
AGENT = "model-service-check/1.0"
TIMEOUT = 5.0
UTC = dt.timezone.utc
NOW = dt.datetime(2026, 1, 1, 17, 0, tzinfo=UTC)  # the newest published run: 12Z
RUN = dt.datetime(2026, 1, 1, 12, tzinfo=UTC)
# What a field's packing keeps (decimal digits), its GRIB2 parameter (discipline 0).
DECIMALS = {"HGT": 0, "TMP": 2, "RH": 1, "UGRD": 2, "VGRD": 2}
PARAMETER = {"HGT": (3, 5), "TMP": (0, 0), "RH": (1, 1), "UGRD": (2, 2), "VGRD": (2, 3)}
ALL_VARIABLES = ("HGT", "RH", "TMP", "UGRD", "VGRD")  # the template's order
KEYS = (
    "editionNumber discipline centre:i totalLength dataDate dataTime significanceOfReferenceTime "
    "productDefinitionTemplateNumber parameterCategory parameterNumber typeOfFirstFixedSurface:i "
    "scaleFactorOfFirstFixedSurface scaledValueOfFirstFixedSurface indicatorOfUnitOfTimeRange forecastTime "
    "gridDefinitionTemplateNumber Ni Nj latitudeOfFirstGridPointInDegrees longitudeOfFirstGridPointInDegrees "
    "latitudeOfLastGridPointInDegrees longitudeOfLastGridPointInDegrees iDirectionIncrementInDegrees "
    "jDirectionIncrementInDegrees scanningMode numberOfDataPoints dataRepresentationTemplateNumber "
    "numberOfValues bitMapIndicator binaryScaleFactor decimalScaleFactor bitsPerValue"
).split()
filter_requests_made = 0  # GETs of the filter path, each of which must have its log line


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
            print(f"FAILED: {name}" + (f": {str(detail)[:600]}" if detail else ""))
        return condition


class Service:
    """One stand-in process, started with a port file and ended by its PID."""

    def __init__(self, workdir, name, *args):
        self.port_file = Path(workdir) / f"{name}.port"
        self.log_file = Path(workdir) / f"{name}.log"
        self.stderr_file = open(Path(workdir) / f"{name}.stderr", "w+")
        command = [sys.executable, str(SERVICE), "--port-file", str(self.port_file), "--log", str(self.log_file)]
        command += ["--max-seconds", "120", *args]  # a safety net only: ended by PID long before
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
    """(status, headers with lower-case names, body) of one request."""
    global filter_requests_made
    if method == "GET" and path.startswith("/cgi-bin/filter_gfs_0p25_1hr.pl?"):
        filter_requests_made += 1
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


def control(port, query):
    status, _, body = get(port, f"/control?{query}")
    return status, body.decode("ascii", "replace")


def open_raw(port, path):
    global filter_requests_made
    filter_requests_made += 1
    sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
    sock.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: {AGENT}\r\n\r\n".encode())
    return sock


def read_to_close(sock):
    data = b""
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
    except socket.timeout:
        return None  # never closed
    finally:
        sock.close()
    return data


# ---- the query Nimbrel sends


def read_template():
    """DEFAULT_WINDS_TEMPLATE as Nimbrel has it: its string literals joined."""
    text = MODEL_SOURCE.read_text()
    found = re.search(r"DEFAULT_WINDS_TEMPLATE\s*=\s*((?:\s*\"[^\"]*\")+)\s*;", text)
    if not found:
        return None
    return "".join(re.findall(r"\"([^\"]*)\"", found.group(1)))


class Ask:
    """A request as Nimbrel builds it: the run, the forecast hour, the box, and the levels."""

    def __init__(self, run, fhour, south, north, west, east, levels=world.LEVELS_HPA):
        self.run, self.fhour = run, fhour
        self.south, self.north, self.west, self.east = south, north, west, east
        self.levels = levels

    def path(self, template):
        url = template
        levels = "".join(f"&lev_{p}_mb=on" for p in self.levels)
        # The edges with 2 decimals, the south and west down, the north and east up.
        edges = {
            "south": math.floor(self.south * 100) / 100,
            "west": math.floor(self.west * 100) / 100,
            "north": math.ceil(self.north * 100) / 100,
            "east": math.ceil(self.east * 100) / 100,
        }
        for name, value in (
            ("date", self.run.strftime("%Y%m%d")),
            ("hour", self.run.strftime("%H")),
            ("fhour", f"{self.fhour:03d}"),
            ("levels", levels),
            *((name, f"{value:.2f}") for name, value in edges.items()),
        ):
            url = url.replace("{" + name + "}", value)
        return url[url.index("/cgi-bin/") :]

    def grid(self, longitudes="360"):
        """The grid points the answer must hold: rows north to south, columns west to east,
        the box widened to the next 0.25 degree point."""
        north = math.ceil(round(self.north * 4, 6)) / 4
        south = math.floor(round(self.south * 4, 6)) / 4
        west = math.floor(round(self.west * 4, 6)) / 4
        east = math.ceil(round(self.east * 4, 6)) / 4
        lats = [north - 0.25 * n for n in range(round((north - south) * 4) + 1)]
        lons = [west + 0.25 * n for n in range(round((east - west) * 4) + 1)]
        if longitudes == "360":
            lons = [lon % 360 for lon in lons]
        else:
            lons = [(lon + 180) % 360 - 180 for lon in lons]
        return lats, lons


# ---- decoding with ecCodes


def decode(body, workdir):
    """(messages, error): each message's KEYS and its points [(lat, lon, value)] as ecCodes
    reads them."""
    path = Path(workdir) / "answer.grib2"
    path.write_bytes(body)
    listing = subprocess.run(
        ["grib_ls", "-j", "-p", ",".join(KEYS), str(path)], capture_output=True, text=True, timeout=30
    )
    values = subprocess.run(
        ["grib_get_data", "-F", "%.6f", "-L", "%.6f %.6f", str(path)], capture_output=True, text=True, timeout=30
    )
    if listing.returncode or values.returncode or listing.stderr.strip() or values.stderr.strip():
        return None, f"ecCodes: {listing.stderr.strip()} {values.stderr.strip()}"
    messages = json.loads(listing.stdout)["messages"]
    points = []
    for line in values.stdout.splitlines():
        if line.startswith("Latitude"):
            points.append([])
        elif line.strip():
            lat, lon, value = line.split()
            points[-1].append((float(lat), float(lon), float(value)))
    if len(points) != len(messages):
        return None, f"{len(messages)} messages listed, {len(points)} with values"
    for message, its_points in zip(messages, points):
        message["points"] = its_points
        for key in list(message):
            message[key.split(":")[0]] = message[key]
    return messages, None


def check_answer(r, name, body, ask, variables, workdir, longitudes="360"):
    """An answer against what was asked: every message and every value."""
    messages, error = decode(body, workdir)
    if not r.check(f"{name}: ecCodes reads every message without a complaint", messages is not None, error):
        return None
    want = [(p, v) for p in sorted(ask.levels) for v in world.FIELDS if v in variables]
    got = []
    for m in messages:
        kind = next((v for v, pair in PARAMETER.items() if pair == (m["parameterCategory"], m["parameterNumber"])), "?")
        got.append((m["scaledValueOfFirstFixedSurface"] // 100, kind))
    r.check(f"{name}: {len(want)} messages, level by level from the top, HGT TMP RH UGRD VGRD", got == want, got)
    r.check(
        f"{name}: the messages' lengths make the whole answer",
        sum(m["totalLength"] for m in messages) == len(body),
        f"{sum(m['totalLength'] for m in messages)} != {len(body)}",
    )
    lats, lons = ask.grid(longitudes)
    valid = ask.run.timestamp() + ask.fhour * 3600
    fixed = {
        "editionNumber": 2, "discipline": 0, "centre": 7, "significanceOfReferenceTime": 1,
        "productDefinitionTemplateNumber": 0, "typeOfFirstFixedSurface": 100, "scaleFactorOfFirstFixedSurface": 0,
        "indicatorOfUnitOfTimeRange": 1, "forecastTime": ask.fhour, "gridDefinitionTemplateNumber": 0,
        "dataDate": int(ask.run.strftime("%Y%m%d")), "dataTime": ask.run.hour * 100,
        "Ni": len(lons), "Nj": len(lats), "numberOfDataPoints": len(lats) * len(lons),
        "numberOfValues": len(lats) * len(lons), "scanningMode": 0, "dataRepresentationTemplateNumber": 0,
        "bitMapIndicator": 255, "binaryScaleFactor": 0,
        "latitudeOfFirstGridPointInDegrees": lats[0], "latitudeOfLastGridPointInDegrees": lats[-1],
        "longitudeOfFirstGridPointInDegrees": lons[0], "longitudeOfLastGridPointInDegrees": lons[-1],
        "iDirectionIncrementInDegrees": 0.25, "jDirectionIncrementInDegrees": 0.25,
    }
    wrong_keys, wrong_points, worst = [], [], {}
    for m, (level, kind) in zip(messages, got):
        expected = dict(fixed, decimalScaleFactor=DECIMALS.get(kind))
        for key, value in expected.items():
            if not (m.get(key) == value or isinstance(value, float) and abs(m.get(key, 1e9) - value) < 1e-6):
                wrong_keys.append(f"{kind} {level}: {key}={m.get(key)} not {value}")
        if kind not in DECIMALS:
            continue
        tolerance = 0.5 / 10 ** DECIMALS[kind] + 1e-6  # half the last step, and the printing
        points = m["points"]
        if len(points) != len(lats) * len(lons):
            wrong_points.append(f"{kind} {level}: {len(points)} points")
            continue
        n = 0
        for lat in lats:
            for lon in lons:
                got_lat, got_lon, value = points[n]
                n += 1
                if abs(got_lat - lat) > 1e-6 or abs((got_lon - lon + 180) % 360 - 180) > 1e-6:
                    wrong_points.append(f"{kind} {level}: point {n} at {got_lat},{got_lon} not {lat},{lon}")
                    break
                truth = world.at(lat, lon, level, valid)[kind]
                worst[kind] = max(worst.get(kind, 0.0), abs(value - truth))
                if abs(value - truth) > tolerance:
                    wrong_points.append(f"{kind} {level} at {lat},{lon}: {value} not {truth:.4f}")
                    break
    r.check(f"{name}: run, hour, level, grid and packing of every message", not wrong_keys, wrong_keys[:5])
    detail = " ".join(f"{k}:{v:.4f}" for k, v in sorted(worst.items()))
    r.check(
        f"{name}: all {len(lats)}x{len(lons)} points of every field are the world's within the packing ({detail})",
        not wrong_points and worst,
        wrong_points[:5],
    )
    return messages


# ---- the checks


def check_answers(r, port, template, workdir):
    """Boxes and hours with the query Nimbrel sends; returns the first answer."""
    across_0 = Ask(RUN, 3, 44, 50, -4, 2)
    status, headers, body = get(port, across_0.path(template))
    r.check("across 0: 200, application/octet-stream", status == 200 and headers.get("content-type") == "application/octet-stream", f"{status} {body[:200]!r}")
    messages = check_answer(r, "across 0 (356..2), f003", body, across_0, ALL_VARIABLES, workdir)
    if messages:
        r.check("across 0: the grid written 356 to 2", messages[0]["longitudeOfFirstGridPointInDegrees"] == 356 and messages[0]["longitudeOfLastGridPointInDegrees"] == 2)

    table = [
        ("across the 180th meridian (170..190), f000", Ask(RUN, 0, 50, 56, 170, 190)),
        ("the southern hemisphere, f120", Ask(RUN, 120, -41, -35, 150, 156)),
        ("a run 7 days back (06Z), f012, west longitudes", Ask(RUN - dt.timedelta(days=7, hours=6), 12, 30, 33.5, -100, -96)),
        ("a box off the grid, widened to its points", Ask(RUN, 7, 44.3, 50.1, -4.1, 1.93)),
        ("two levels", Ask(RUN, 1, 10, 12, 20, 23, levels=(850, 250))),
    ]
    for name, ask in table:
        status, _, answer = get(port, ask.path(template))
        if r.check(f"{name}: 200", status == 200, f"{status} {answer[:200]!r}"):
            check_answer(r, name, answer, ask, ALL_VARIABLES, workdir)

    # Fewer fields, parameters in another order, all_var and all_lev.
    ask = Ask(RUN, 5, 60, 61, 10, 11, levels=(250, 850))
    path = (
        "/cgi-bin/filter_gfs_0p25_1hr.pl?bottomlat=60&rightlon=11&lev_250_mb=on&var_UGRD=on&file=gfs.t12z.pgrb2.0p25.f005"
        "&subregion=&leftlon=10&toplat=61&var_TMP=on&lev_850_mb=on&dir=%2Fgfs.20260101%2F12%2Fatmos"
    )
    status, _, answer = get(port, path)
    if r.check("parameters in any order, two fields at two levels: 200", status == 200, status):
        check_answer(r, "two fields at two levels", answer, ask, ("TMP", "UGRD"), workdir)
    status, _, answer = get(port, path.replace("var_UGRD=on", "all_var=on").replace("lev_250_mb=on", "all_lev=on"))
    if r.check("all_var and all_lev: 200", status == 200, status):
        check_answer(r, "all_var and all_lev", answer, Ask(RUN, 5, 60, 61, 10, 11), world.FIELDS, workdir)

    # -180..180 longitudes: across the 180th meridian the eastern edge is below the western.
    control(port, "longitudes=180")
    across_180 = Ask(RUN, 2, 50, 51, 179, 181)
    status, _, answer = get(port, across_180.path(template))
    messages = check_answer(r, "longitudes -180..180, across 180", answer, across_180, ALL_VARIABLES, workdir, "180")
    if messages:
        first, last = messages[0]["longitudeOfFirstGridPointInDegrees"], messages[0]["longitudeOfLastGridPointInDegrees"]
        r.check("longitudes -180..180: the grid written 179 to -179", (first, last) == (179, -179), (first, last))
    status, _, answer = get(port, across_0.path(template))
    messages, _ = decode(answer, workdir)
    r.check(
        "longitudes -180..180: across 0 written -4 to 2",
        messages and (messages[0]["longitudeOfFirstGridPointInDegrees"], messages[0]["longitudeOfLastGridPointInDegrees"]) == (-4, 2),
    )
    control(port, "longitudes=360")
    return across_0, body


def check_refusals(r, port, template):
    """404 for a file the service does not have, 400 for a malformed request."""
    good = Ask(RUN, 3, 44, 50, -4, 2).path(template)
    # name, path, status wanted
    table = [
        ("forecast hour 121", Ask(RUN, 121, 44, 50, -4, 2).path(template), 404),
        ("the run not published yet (18Z at 17Z)", Ask(RUN + dt.timedelta(hours=6), 0, 44, 50, -4, 2).path(template), 404),
        ("a run over 10 days old", Ask(RUN - dt.timedelta(days=10, hours=6), 0, 44, 50, -4, 2).path(template), 404),
        ("not a run hour (03Z)", good.replace("%2F12%2F", "%2F03%2F").replace("t12z", "t03z"), 404),
        ("the file's hour not the directory's", good.replace("t12z", "t06z"), 404),
        ("a date that does not exist", good.replace("20260101", "20260231"), 404),
        ("no dir", good.replace("dir=", "directory="), 400),
        ("a malformed dir", good.replace("atmos", "wave"), 400),
        ("a malformed file", good.replace("pgrb2.0p25", "pgrb2.0p50"), 400),
        ("forecast hour in two digits", good.replace(".f003", ".f03"), 400),
        ("an unknown variable", good + "&var_PRMSL=on", 400),
        ("an unknown level", good + "&lev_1000_mb=on", 400),
        ("no variable", re.sub(r"&var_[A-Z]+=on", "", good), 400),
        ("no level", re.sub(r"&lev_\d+_mb=on", "", good), 400),
        ("an edge missing", good.replace("&toplat=50.00", ""), 400),
        ("an edge not a number", good.replace("toplat=50.00", "toplat=50N"), 400),
        ("toplat below bottomlat", good.replace("toplat=50.00", "toplat=40"), 400),
        ("toplat equal to bottomlat", good.replace("toplat=50.00", "toplat=44"), 400),
        ("a latitude out of range", good.replace("toplat=50.00", "toplat=91"), 400),
        ("a longitude out of range", good.replace("rightlon=2.00", "rightlon=361"), 400),
        ("leftlon east of rightlon", good.replace("leftlon=-4.00", "leftlon=170").replace("rightlon=2.00", "rightlon=-170"), 400),
        ("a box wider than the earth", good.replace("leftlon=-4.00", "leftlon=-180").replace("rightlon=2.00", "rightlon=360"), 400),
        ("a box too large for 2 MB", Ask(RUN, 3, 0, 40, 0, 40).path(template), 400),
        ("no subregion: the whole globe, too large", good.replace("&subregion=", ""), 400),
    ]
    for name, path, want in table:
        status, _, body = get(port, path)
        r.check(f"{name} -> {want}", status == want and (want != 400 or body.startswith(b"Bad request: ")), f"got {status} {body[:200]!r}")

    # About the largest box served: all 55 fields, 120 x 150 points.
    status, _, body = get(port, Ask(RUN, 3, 0, 29.75, 0, 37.25).path(template), timeout=30)
    r.check("a box of 120 x 150 points, 55 fields: served, under 2 MB", status == 200 and len(body) < 2_000_000, f"{status} {len(body)}")
    status, _, _ = get(port, "/cgi-bin/other.pl?dir=x")
    r.check("another path -> 404", status == 404, status)
    status, _, _ = get(port, good, method="POST")
    r.check("POST -> 405", status == 405, status)
    status, _, body = get(port, good, agent=None)
    r.check("a request without User-Agent is answered", status == 200 and body[:4] == b"GRIB", status)

    # Publication: a run appears 4.5 h after its time.
    control(port, "now=2026-01-01T16:29:59Z")
    before = get(port, good)[0]
    control(port, "now=20260101_1630")
    after = get(port, good)[0]
    r.check("a run is published 4.5 h after its time, not a second before", (before, after) == (404, 200), (before, after))
    control(port, "now=2026-01-11T12:00:00Z")
    kept = get(port, good)[0]
    control(port, "now=2026-01-11T12:00:01Z")
    gone = get(port, good)[0]
    control(port, f"now={NOW:%Y-%m-%dT%H:%M:%SZ}")
    r.check("a run is kept 10 days, not a second more", (kept, gone) == (200, 404), (kept, gone))


def check_control(r, port, template):
    status, text = control(port, "")
    r.check(
        "control without change tells the state",
        status == 200 and "mode=ok " in text and "now=2026-01-01T17:00:00Z clock=fixed newest_run=2026-01-01T12Z" in text,
        text,
    )
    for query in ("mode=bogus", "for=2", "mode=500&for=0", "retry-after=soon", "now=yesterday", "longitudes=east"):
        status, text = control(port, query)
        r.check(f"control {query} -> 400", status == 400, f"{status} {text}")
    status, text = control(port, "")
    r.check("a refused control changes nothing", "mode=ok " in text and "retry_after=60 " in text and "longitudes=360 " in text, text)

    good = Ask(RUN, 3, 44, 50, -4, 2).path(template)
    control(port, "mode=503&for=2")
    statuses = [get(port, good)[0] for _ in range(3)]
    r.check("mode for 2 requests, then back", statuses == [503, 503, 200], statuses)

    def newest_by_machine():  # the newest run published 4.5 h after its time
        return dt.datetime.fromtimestamp((int(time.time()) - 16200) // 21600 * 21600, UTC)

    before = newest_by_machine()
    status, text = control(port, "now=real")
    newest = newest_by_machine()  # the same but when a run was published in between
    r.check(
        "now=real: the machine's clock",
        "clock=real" in text and any(f"newest_run={run:%Y-%m-%dT%H}Z" in text for run in (before, newest)),
        text,
    )
    status, _, _ = get(port, Ask(newest, 0, 44, 50, -4, 2).path(template))
    r.check("now=real: the newest run by the machine's clock is there", status == 200, status)
    control(port, f"now={NOW:%Y-%m-%dT%H:%M:%SZ}")


def check_modes(r, port, template, across_0, normal, workdir):
    good = across_0.path(template)
    older = Ask(RUN - dt.timedelta(hours=6), 3, 44, 50, -4, 2).path(template)
    table = [
        ("500", lambda s, h, b: s == 500),
        ("503", lambda s, h, b: s == 503),
        ("403", lambda s, h, b: s == 403),
        ("429", lambda s, h, b: s == 429 and h.get("retry-after") == "60"),
        ("html", lambda s, h, b: s == 200 and h.get("content-type", "").startswith("text/html") and b.startswith(b"<!DOCTYPE html>")),
    ]
    for mode, fine in table:
        status, text = control(port, f"mode={mode}")
        if not r.check(f"control mode={mode}", status == 200 and f"mode={mode} " in text, text):
            continue
        status, headers, body = get(port, good)
        r.check(f"mode {mode} answers as it should", fine(status, headers, body), f"{status} {headers} {body[:120]!r}")
    control(port, "mode=429&retry-after=7")
    status, headers, _ = get(port, good)
    r.check("mode 429 with retry-after=7", status == 429 and headers.get("retry-after") == "7", headers)

    control(port, "mode=newest-404&retry-after=60")
    statuses = (get(port, good)[0], get(port, older)[0])
    r.check("newest-404: the newest run (12Z) 404, the one before (06Z) 200", statuses == (404, 200), statuses)
    status, _, _ = get(port, good.replace("toplat=50.00", "toplat=40"))
    r.check("newest-404 still refuses a bad request with 400", status == 400, status)

    control(port, "mode=huge")
    status, headers, body = get(port, good, timeout=30)
    copies = len(body) // len(normal) if normal else 0
    r.check(
        "huge: over 3 MiB with its Content-Length, the answer's messages over and over",
        status == 200 and len(body) >= 3 * 1024 * 1024 and headers.get("content-length") == str(len(body))
        and body == normal * copies,
        f"{status} {len(body)}",
    )
    path = Path(workdir) / "huge.grib2"
    path.write_bytes(body)
    counted = subprocess.run(["grib_count", str(path)], capture_output=True, text=True, timeout=30).stdout.strip()
    r.check("huge: ecCodes reads every message of it", counted == str(55 * copies), f"{counted} != {55 * copies}")

    # cut and cut-unsized, read raw: an HTTP client refuses the sized one.
    messages, _ = decode(normal, workdir)
    last = messages[-1]["totalLength"] if messages else 0
    for mode, head_has, head_lacks in (
        ("cut", [b"HTTP/1.1 200", f"Content-Length: {len(normal)}".encode()], []),
        ("cut-unsized", [b"HTTP/1.0 200", b"Connection: close"], [b"Content-Length"]),
    ):
        control(port, f"mode={mode}")
        reply = read_to_close(open_raw(port, good))
        head, _, body = (reply or b"").partition(b"\r\n\r\n")
        fine = (
            reply is not None
            and all(text in head for text in head_has)
            and not any(text in head for text in head_lacks)
            and len(normal) - last < len(body) < len(normal)
            and normal.startswith(body)
        )
        r.check(f"mode {mode}: the body cut inside its last message, then closed", fine, (head[:300], len(body), len(normal), last))
    status, _, _ = get(port, good.replace("f003", "f121"))
    r.check("cut: a 404 is sent whole", status == 404, status)
    control(port, "mode=ok")


def check_slow_modes(r, port, template, small_answer_length):
    """drip and silent, without waiting for them: returns the sockets they hold."""
    small = Ask(RUN, 3, 44, 44.25, 0, 0.25, levels=(250,)).path(template)
    control(port, "mode=drip")
    drip = open_raw(port, small)
    head = b""
    deadline = time.monotonic() + 2.0
    try:
        while b"\r\n\r\n" not in head and time.monotonic() < deadline:
            head += drip.recv(4096)
    except socket.timeout:
        pass
    header, _, body = head.partition(b"\r\n\r\n")
    r.check(
        "drip: the head at once, with the whole length",
        header.startswith(b"HTTP/1.1 200") and f"Content-Length: {small_answer_length}".encode() in header,
        head[:300],
    )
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
    r.check("drip: about one byte a second, GRIB first", 1 <= len(body) <= 4 and b"GRIB".startswith(body), body)

    control(port, "mode=silent")
    silent = open_raw(port, small)
    silent.settimeout(1.0)
    try:
        got = silent.recv(1)
        r.check("silent: connection accepted, nothing answered", False, f"got {got!r}")
    except socket.timeout:
        r.check("silent: connection accepted, nothing answered", True)
    control(port, "mode=ok")
    status, _, _ = get(port, small)
    r.check("answers others while one connection is held silent", status == 200, status)
    return drip, silent


def check_log(r, lines, made):
    requests = [line for line in lines if " request mode=" in line]
    r.check("log: one line per filter request", len(requests) == made, f"{len(requests)} lines for {made} requests")
    r.check("log: the User-Agent", all(f'ua="{AGENT}"' in line or " ua=- " in line for line in requests))
    r.check("log: a request without User-Agent shows ua=-", sum(" ua=- " in line for line in requests) == 1)
    modes = {line.split(" mode=")[1].split()[0] for line in requests}
    r.check("log: the mode in force on each line", set(("ok", "drip", "silent", "huge", "429", "cut", "newest-404")) <= modes, sorted(modes))
    r.check("log: the silent request before its (missing) answer", any("mode=silent" in line and "status=-" in line for line in requests))
    r.check(
        "log: an answer's fields, points, bytes, run and hour",
        any(" status=200 " in line and " messages=55 points=625 " in line and " run=2026-01-01T12Z fhour=3 " in line for line in requests),
    )
    r.check("log: a cut answer says where", any("sent=cut cut_at=" in line for line in requests))
    r.check("log: control requests", any(" control mode=drip " in line for line in lines))
    r.check("log: start and stop", lines[:1] and " start port=" in lines[0] and " stop reason=signal" in lines[-1], lines[-1:])


def check_world(r):
    """The world's claim: bilinear interpolation in a 0.25 degree cell and linear between two
    forecast hours, as Nimbrel reads a profile, stays within 1 kt, 2 degrees, 0.3 K and 30 ft
    of the formulas; and the fields change enough over a cell and an hour that a client
    interpolating wrongly shows it."""
    rng = random.Random(7)
    start = RUN.timestamp()
    worst = {"speed": 0.0, "direction": 0.0, "temperature": 0.0, "height": 0.0, "humidity": 0.0}
    row_off = {"speed": 0.0, "temperature": 0.0}
    hour_change = 0.0
    for _ in range(1500):
        level = rng.choice(world.LEVELS_HPA)
        lat, lon = rng.uniform(-85, 85), rng.uniform(-180, 360)
        hour = rng.randrange(0, 120)
        fraction = rng.random()
        t = start + (hour + fraction) * 3600
        lat0, lon0 = math.floor(lat * 4) / 4, math.floor(lon * 4) / 4
        fy, fx = (lat - lat0) * 4, (lon - lon0) * 4

        def corners(when):
            return [[world.at(lat0 + dy / 4, lon0 + dx / 4, level, when) for dx in (0, 1)] for dy in (0, 1)]

        early, late = corners(start + hour * 3600), corners(start + (hour + 1) * 3600)

        def estimate(name):
            def cell(c):
                return (c[0][0][name] * (1 - fx) + c[0][1][name] * fx) * (1 - fy) + (c[1][0][name] * (1 - fx) + c[1][1][name] * fx) * fy

            return cell(early) * (1 - fraction) + cell(late) * fraction

        truth = world.at(lat, lon, level, t)
        direction, speed = world.wind(estimate("UGRD"), estimate("VGRD"))
        true_direction, true_speed = world.wind(truth["UGRD"], truth["VGRD"])
        worst["speed"] = max(worst["speed"], abs(speed - true_speed))
        worst["direction"] = max(worst["direction"], abs((direction - true_direction + 180) % 360 - 180))
        worst["temperature"] = max(worst["temperature"], abs(estimate("TMP") - truth["TMP"]))
        worst["height"] = max(worst["height"], abs(estimate("HGT") - truth["HGT"]) * world.FEET_PER_METRE)
        worst["humidity"] = max(worst["humidity"], abs(estimate("RH") - truth["RH"]))
        # A client one row off, or one hour off.
        north = world.at(lat + 0.25, lon, level, t)
        row_off["speed"] = max(row_off["speed"], abs(world.wind(north["UGRD"], north["VGRD"])[1] - true_speed))
        row_off["temperature"] = max(row_off["temperature"], abs(north["TMP"] - truth["TMP"]))
        later = world.at(lat, lon, level, t + 3600)
        hour_change = max(hour_change, abs(world.wind(later["UGRD"], later["VGRD"])[1] - true_speed))
    summary = " ".join(f"{k} {v:.3f}" for k, v in worst.items())
    r.check(
        f"world: interpolated within 1 kt, 2 deg, 0.3 K, 30 ft, 1 % of the formulas ({summary})",
        worst["speed"] <= 1 and worst["direction"] <= 2 and worst["temperature"] <= 0.3 and worst["height"] <= 30 and worst["humidity"] <= 1,
    )
    r.check(
        f"world: a row off shows (up to {row_off['speed']:.1f} kt, {row_off['temperature']:.2f} K), an hour off too ({hour_change:.1f} kt)",
        row_off["speed"] > 3 and row_off["temperature"] > 0.5 and hour_change > 3,
    )

    # The jets: 100 kt and more at their core at 250 hPa, weaker above and below; plausible
    # ranges everywhere; the tropopause between 250 and 200 hPa poleward of the jets.
    cores, profile_ok, ranges_ok = [], True, True
    for lon in range(-180, 360, 15):
        for hemisphere in ("north", "south"):
            t = start + lon * 3600
            axis = world.jet_latitude(lon, t, hemisphere)
            speeds = {p: world.wind(world.at(axis, lon, p, t)["UGRD"], world.at(axis, lon, p, t)["VGRD"])[1] for p in world.LEVELS_HPA}
            cores.append(speeds[250])
            profile_ok &= max(speeds, key=speeds.get) in (300, 250, 200) and speeds[925] < speeds[500] < speeds[250] > speeds[100]
            cold = world.at(axis + (15 if hemisphere == "north" else -15), lon, 250, t)
            temps = [world.at(axis + (15 if hemisphere == "north" else -15), lon, p, t)["TMP"] for p in world.LEVELS_HPA]
            coldest = world.LEVELS_HPA[temps.index(min(temps))]
            profile_ok &= coldest in (250, 200) and cold["TMP"] < 230
        for lat in range(-90, 91, 10):
            for p in world.LEVELS_HPA:
                v = world.at(lat, lon, p, start)
                ranges_ok &= 5 <= v["RH"] <= 100 and 180 < v["TMP"] < 310 and abs(v["HGT"] - world.standard_height(p)) < 150
    r.check(f"world: jet cores at 250 hPa of {min(cores):.0f} to {max(cores):.0f} kt", min(cores) >= 100)
    r.check("world: the jets strongest near 250 hPa, the tropopause near 250-200 hPa poleward", profile_ok)
    r.check("world: humidity 5 to 100 %, temperatures and heights plausible", ranges_ok)
    west, east = world.at(45, -4, 250, start), world.at(45, 356, 250, start)
    r.check("world: either longitude convention is one place", all(abs(west[k] - east[k]) < 1e-9 for k in world.FIELDS))


def main():
    # Ended from outside (a time-out), the finally blocks still end the stand-ins by PID.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    r = Results()
    started = time.monotonic()
    missing = [tool for tool in ("grib_ls", "grib_get_data", "grib_count") if not shutil.which(tool)]
    if missing:
        print(f"FAILED: {' '.join(missing)} missing (Debian package libeccodes-tools; scripts/setup installs it)")
        return 1
    template = read_template()
    if not r.check("DEFAULT_WINDS_TEMPLATE read from windsaloft/model_source.h", template and "/cgi-bin/" in template, template):
        return 1

    check_world(r)
    with tempfile.TemporaryDirectory(prefix="model-service-check-") as workdir:
        service = Service(workdir, "main", "--now", f"{NOW:%Y-%m-%dT%H:%M:%SZ}")
        held = []
        try:
            if not r.check("starts and writes its port file", service.wait_for_port(), service.stderr()):
                service.stop()
                return 1
            port = service.port
            across_0, normal = check_answers(r, port, template, workdir)
            check_refusals(r, port, template)
            check_control(r, port, template)
            check_modes(r, port, template, across_0, normal, workdir)
            small = Ask(RUN, 3, 44, 44.25, 0, 0.25, levels=(250,)).path(template)
            held = check_slow_modes(r, port, template, len(get(port, small)[2]))
        finally:
            code = service.stop()  # while the drip and silent connections are still open
            for sock in held:
                sock.close()
        r.check("SIGTERM ends it at once, exit code 0, holding connections", code == 0, f"exit code {code}")
        check_log(r, service.log_lines(), filter_requests_made)

        # A given port, a start mode, the other longitudes, the machine's clock.
        port = free_port()
        second = Service(workdir, "second", "--port", str(port), "--mode", "503", "--retry-after", "9", "--longitudes", "180")
        try:
            up = second.wait_for_port() and second.port == port
            r.check("listens on the port it is given", up, second.stderr())
            if up:
                _, state = control(port, "")
                r.check("options: mode, retry-after, longitudes, the machine's clock", all(
                    text in state for text in ("mode=503 ", "retry_after=9 ", "longitudes=180 ", "clock=real")
                ), state)
                third = Service(workdir, "third", "--port", str(port))
                r.check("a port in use: exit code 2", third.wait_for_exit(10) == 2, third.stderr())
                third.stop()
        finally:
            r.check("second instance ends by SIGTERM", second.stop() == 0)

        bad = Service(workdir, "bad", "--now", "yesterday")
        r.check("--now that is no time: exit code 2", bad.wait_for_exit(10) == 2 and "no time" in bad.stderr(), bad.stderr())
        bad.stop()
        brief = Service(workdir, "brief", "--max-seconds", "0.5")
        code = brief.wait_for_exit(10)
        r.check("--max-seconds ends it by itself", code == 0 and "stop reason=max-seconds" in brief.log_file.read_text())
        brief.stop()

    print(f"model service check took {time.monotonic() - started:.1f} s")
    print(f"{r.passed} passed, {r.failed} failed")
    return 1 if r.failed else 0


if __name__ == "__main__":
    sys.exit(main())

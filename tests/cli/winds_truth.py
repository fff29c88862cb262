#!/usr/bin/env python3
"""Checks `nimbrel-weather winds LAT LON ... --format csv` against the model service
stand-in's world (tools/model_service/world.py): reads the CSV on standard input and compares
every level with the world's formulas at that place and time, within what rounding the
numbers and interpolating between grid points and forecast hours may cost:

    direction 3 degrees, speed 1 kt, temperature and dew point 0.5 C, height 100 ft

The height is the level's geopotential height (the world's HGT) in feet. The dew point is
Magnus' over water (a = 17.62, b = 243.12 C) of the world's temperature and humidity.

    winds_truth.py LAT LON TIME [LEVELS]   TIME as 2026-01-01T17:20Z; LEVELS: how many
                                          lines to expect (default 11, every level)

Prints one `ok:` line, or a `FAILED:` line for each number out of bounds and exits 1.
Standard library only.
"""

import datetime as dt
import math
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "model_service"))
import world  # noqa: E402

HEADER = "level_hpa,height_ft,direction_deg,speed_kt,temperature_c,dewpoint_c"
BOUNDS = {"direction": 3.0, "speed": 1.0, "temperature": 0.5, "dew point": 0.5, "height": 100.0}


def dew_point(temperature_c, humidity):
    gamma = math.log(min(humidity, 100.0) / 100.0) + 17.62 * temperature_c / (243.12 + temperature_c)
    return 243.12 * gamma / (17.62 - gamma)


def truth(lat, lon, level, t):
    w = world.at(lat, lon, level, t)
    direction, speed = world.wind(w["UGRD"], w["VGRD"])
    temperature = w["TMP"] - 273.15
    return {
        "height": w["HGT"] * world.FEET_PER_METRE,
        "direction": direction,
        "speed": speed,
        "temperature": temperature,
        "dew point": dew_point(temperature, w["RH"]),
    }


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    lat, lon = float(sys.argv[1]), float(sys.argv[2])
    t = dt.datetime.strptime(sys.argv[3], "%Y-%m-%dT%H:%MZ").replace(tzinfo=dt.timezone.utc).timestamp()
    expected_lines = int(sys.argv[4]) if len(sys.argv) == 5 else len(world.LEVELS_HPA)
    lines = sys.stdin.read().splitlines()
    problems = []
    if not lines or lines[0] != HEADER:
        problems.append(f"the first line is not the header {HEADER}: {lines[:1]}")
    rows = lines[1:]
    if len(rows) != expected_lines:
        problems.append(f"{len(rows)} levels, expected {expected_lines}")
    worst = {name: 0.0 for name in BOUNDS}
    for row in rows:
        cells = row.split(",")
        try:
            level, height, direction, speed = (int(c) for c in cells[:4])
            temperature, dew = float(cells[4]), float(cells[5])
            if len(cells) != 6 or not 0 <= direction <= 359:
                raise ValueError
            if any(len(c.partition(".")[2]) != 1 for c in cells[4:]):
                raise ValueError  # one decimal
        except (ValueError, IndexError):
            problems.append(f"not six numbers as the header says: {row}")
            continue
        want = truth(lat, lon, level, t)
        got = {"height": height, "direction": direction, "speed": speed, "temperature": temperature,
               "dew point": dew}
        for name, bound in BOUNDS.items():
            off = got[name] - want[name]
            if name == "direction":
                off = (off + 180.0) % 360.0 - 180.0
            worst[name] = max(worst[name], abs(off))
            if abs(off) > bound:
                problems.append(f"{level} hPa: {name} {got[name]}, the world's {want[name]:.2f} (bound {bound})")
    where = f"{lat} {lon} at {sys.argv[3]}"
    for problem in problems:
        print(f"FAILED: winds at {where}: {problem}")
    if problems:
        return 1
    print(f"ok: winds at {where}: {len(rows)} levels as the world has them (largest differences: "
          + ", ".join(f"{name} {off:.2f}" for name, off in worst.items()) + ")")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Whether stations written with winds aloft hold the model stand-in's world.

Usage: winds_world_check.py RUN_UTC FIRST_HOUR SHOW_FILE...

RUN_UTC: the run's time in UTC seconds; FIRST_HOUR: the earlier of the two forecast hours the
title named ("winds aloft 06Z+4h": 4). Each SHOW_FILE is what `nimbrel-weather show --block`
printed for one station's written block. For each station the upper wind and temperature layers
are compared, level by level, with the world at the station's position between the two hours,
at the one time between them that fits best (the program takes the report's time, which this
check does not know): height within 100 ft, temperature and dew point within 0.6 C (the block
keeps whole degrees), direction within 3 degrees, speed within 1 kt (plus the knot's rounding).
Each wind layer must hold exactly one level's height between its bottom and its top, and every
level above the station's surface layers must be there. Prints one line a disagreement and a
last line "N stations, M levels, K disagree".
"""

import math
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "model_service"))
import world  # noqa: E402

LEVELS = (925, 850, 700, 600, 500, 400, 300, 250, 200, 150, 100)
FEET_PER_METRE = 1 / 0.3048
HEIGHT_FT, TEMPERATURE_C, DIRECTION_DEG, SPEED_KT = 100.0, 0.6, 3.0, 1.5


def sections(text):
    """{header's first word: [rows as lists of cells]} of a show output."""
    out, name = {}, None
    for line in text.splitlines():
        if not line.strip():
            name = None
            continue
        cells = line.split("\t")
        if name is None:
            name = cells[0]
            out[name] = []
        else:
            out[name].append(cells)
    return out


def number(cell):
    m = re.match(r"\s*(-?[0-9.]+)", cell)
    return float(m.group(1)) if m else None


def angle(cell):
    m = re.match(r"([NSEW])(\d+) ([0-9.]+)", cell.strip())
    if not m:
        return None
    value = int(m.group(2)) + float(m.group(3)) / 60
    return -value if m.group(1) in "SW" else value


def dew_point(t_c, rh):
    rh = min(max(rh, 1e-6), 100.0)
    g = math.log(rh / 100) + 17.62 * t_c / (243.12 + t_c)
    return 243.12 * g / (17.62 - g)


def level_at(lat, lon, p, t):
    v = world.at(lat, lon, p, t)
    z = v["HGT"]
    direction, speed = world.wind(v["UGRD"], v["VGRD"])
    t_c = v["TMP"] - 273.15
    return {
        "ft": z * FEET_PER_METRE,
        "dir": direction,
        "kt": speed,
        "t": t_c,
        "dew": dew_point(t_c, v["RH"]),
    }


def between(a, b, f):
    out = {k: a[k] + (b[k] - a[k]) * f for k in ("ft", "t", "dew")}
    # The program interpolates the components, not the direction.
    ua = -a["kt"] * math.sin(math.radians(a["dir"]))
    va = -a["kt"] * math.cos(math.radians(a["dir"]))
    ub = -b["kt"] * math.sin(math.radians(b["dir"]))
    vb = -b["kt"] * math.cos(math.radians(b["dir"]))
    u, v = ua + (ub - ua) * f, va + (vb - va) * f
    out["kt"] = math.hypot(u, v)
    out["dir"] = math.degrees(math.atan2(-u, -v)) % 360
    return out


def turn(a, b):
    d = abs(a - b) % 360
    return min(d, 360 - d)


def station_faults(show, early_t, late_t):
    s = sections(show)
    station = s.get("Station", [[]])[0]
    if len(station) < 5:
        return "?", ["no station row"], 0
    icao, lat, lon = station[1], angle(station[2]), angle(station[3])
    elevation = number(station[4]) or 0.0
    if lat is None or lon is None:
        return icao, ["no position"], 0
    winds = [(number(r[1]), number(r[2]), number(r[3])) for r in s.get("Winds", [])]
    temps = [(number(r[1]), number(r[2]), number(r[4])) for r in s.get("Temperature", [])]
    if len(winds) < 2 or len(temps) < 2:
        return icao, [f"no upper layers ({len(winds)} winds, {len(temps)} temperatures)"], 0
    early = [level_at(lat, lon, p, early_t) for p in LEVELS]
    late = [level_at(lat, lon, p, late_t) for p in LEVELS]
    best = None
    for step in range(21):
        f = step / 20
        world_levels = [between(a, b, f) for a, b in zip(early, late)]
        faults = compare(world_levels, winds, temps, elevation)
        if best is None or len(faults) < len(best):
            best = faults
        if not faults:
            break
    return icao, best, len(temps) - 1


def compare(levels, winds, temps, elevation):
    faults = []
    # Temperatures: every level above the ground and the surface layer, each within its precision.
    surface = max(elevation, temps[0][0])
    wanted = [lv for lv in levels if lv["ft"] > surface + 3.3]
    if len(temps) - 1 != len(wanted):
        faults.append(f"{len(temps) - 1} temperature layers for {len(wanted)} levels above {surface:.0f} ft")
    for (alt, day, dew), lv in zip(temps[1:], wanted):
        if abs(alt - lv["ft"]) > HEIGHT_FT:
            faults.append(f"temperature layer at {alt:.0f} ft for a level at {lv['ft']:.0f} ft")
        if abs(day - lv["t"]) > TEMPERATURE_C or abs(dew - lv["dew"]) > TEMPERATURE_C:
            faults.append(f"at {alt:.0f} ft {day:.0f}/{dew:.0f} C for {lv['t']:.1f}/{lv['dew']:.1f}")
    # Winds: each upper layer holds one level's height between its bottom and its top.
    bottom = winds[0][0]
    for top, speed, direction in winds[1:]:
        inside = [lv for lv in levels if bottom < lv["ft"] <= top + 3.3]
        if len(inside) != 1:
            faults.append(f"wind layer {bottom:.0f}-{top:.0f} ft holds {len(inside)} levels")
        else:
            lv = inside[0]
            if abs(speed - lv["kt"]) > SPEED_KT or (lv["kt"] >= 1 and turn(direction, lv["dir"]) > DIRECTION_DEG):
                faults.append(f"wind {bottom:.0f}-{top:.0f} ft {direction:.0f}/{speed:.0f} for "
                              f"{lv['dir']:.0f}/{lv['kt']:.1f}")
        bottom = top
    return faults


def main():
    run, first = int(sys.argv[1]), int(sys.argv[2])
    early_t, late_t = run + first * 3600, run + (first + 1) * 3600
    stations = levels = disagree = 0
    for path in sys.argv[3:]:
        icao, faults, count = station_faults(open(path).read(), early_t, late_t)
        stations += 1
        levels += count
        disagree += 1 if faults else 0
        for fault in faults[:4]:
            print(f"{icao}: {fault}")
    print(f"{stations} stations, {levels} levels, {disagree} disagree")


if __name__ == "__main__":
    main()

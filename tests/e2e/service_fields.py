#!/usr/bin/env python3
"""What a station's block holds, checked against the weather service's own decoding of its
report (the corpus's decoded columns), not against Nimbrel's merge: the surface wind, the
QNH, the temperature and the lowest cloud base.

    service_fields.py CORPUS.csv BLOCK_DIR [ICAO...]

BLOCK_DIR holds block-ICAO.txt files, each what `nimbrel-weather show --block` prints for the
station's block; without ICAOs every such file is checked. Stations whose report lacks one of
the fields, or gives a variable or calm wind, are passed over for that field. Prints a line a
station and a last line "checked N stations, M fields, D disagree"; exits 1 when any field
disagrees or nothing could be checked.
"""
import csv
import pathlib
import re
import sys

HPA_PER_INHG = 33.8639
FEET_PER_METRE = 3.28084


def corpus_rows(path):
    lines = open(path, newline="").read().splitlines()
    start = next(n for n, line in enumerate(lines) if line.startswith("raw_text,"))
    rows = csv.reader(lines[start:])
    header = next(rows)
    for row in rows:
        if len(row) < len(header):
            continue
        record = {}
        for name, value in zip(header, row):
            record.setdefault(name, []).append(value.strip())
        yield record


def first(record, name):
    values = record.get(name, [""])
    return values[0]


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def lists(text):
    """The lists of a show output: {header: [row cells...]}."""
    result, current = {}, None
    for line in text.splitlines():
        if not line.strip():
            current = None
            continue
        cells = line.split("\t")
        if current is None:
            current = cells[0]
            result[current] = []
        else:
            result[current].append(cells)
    return result


def leading_number(cell):
    match = re.match(r"-?\d+(\.\d+)?", cell)
    return float(match.group(0)) if match else None


def check_station(record, shown):
    """(fields checked, disagreements as texts)."""
    got = lists(shown)
    checked, wrong = 0, []

    def compare(what, want, have, slack):
        nonlocal checked
        if want is None or have is None:
            return
        checked += 1
        if abs(want - have) > slack:
            wrong.append(f"{what}: service {want:g}, block {have:g}")

    raw = first(record, "raw_text")
    direction, speed = number(first(record, "wind_dir_degrees")), number(first(record, "wind_speed_kt"))
    winds = got.get("Winds", [])
    if winds and speed and direction and direction > 0 and " VRB" not in raw:
        compare("wind speed (kt)", speed, leading_number(winds[0][2]), 0.5)
        have = leading_number(winds[0][3])
        if have is not None:
            apart = abs(direction - have) % 360
            checked += 1
            if min(apart, 360 - apart) > 1:
                wrong.append(f"wind direction: service {direction:g}, block {have:g}")
    altimeter = number(first(record, "altim_in_hg"))
    pressure = got.get("Pressure", [])
    if altimeter and pressure:
        compare("QNH (hPa)", altimeter * HPA_PER_INHG, leading_number(pressure[0][1]), 0.6)
    temperature = number(first(record, "temp_c"))
    rows = got.get("Temperature", [])
    if temperature is not None and rows:
        compare("temperature (C)", temperature, leading_number(rows[0][2]), 0.6)
    covers, bases = record.get("sky_cover", []), record.get("cloud_base_ft_agl", [])
    elevation = number(first(record, "elevation_m"))
    clouds = got.get("Cloud", [])
    lowest = next((number(b) for c, b in zip(covers, bases) if c in ("FEW", "SCT", "BKN", "OVC") and number(b)),
                  None)
    if lowest is not None and elevation is not None and clouds:
        compare("lowest cloud base (ft)", lowest + elevation * FEET_PER_METRE, leading_number(clouds[0][1]), 60)
    return checked, wrong


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    corpus, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    wanted = sys.argv[3:] or sorted(p.name[6:-4] for p in folder.glob("block-*.txt"))
    records = {}
    for record in corpus_rows(corpus):
        records.setdefault(first(record, "station_id"), record)
    stations = fields = disagree = 0
    for icao in wanted:
        path = folder / f"block-{icao}.txt"
        if icao not in records or not path.exists():
            continue
        checked, wrong = check_station(records[icao], path.read_text())
        if checked == 0:
            continue
        stations += 1
        fields += checked
        disagree += len(wrong)
        print(f"{icao}: {checked} fields" + ("" if not wrong else ": " + "; ".join(wrong)))
    print(f"checked {stations} stations, {fields} fields, {disagree} disagree")
    return 0 if fields > 0 and disagree == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

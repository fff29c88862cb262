#!/usr/bin/env bash
# Makes tests/cli/winds-world-f003.grib2, the committed answer the winds checks read with
# --file: what the model service stand-in (tools/model_service/, its world in world.py) answers
# Nimbrel's own query for run 2026-01-01 12Z, forecast hour 3 (valid 15:00Z), the box 49S..47S,
# 179E..179W (across the 180th meridian, written as the service writes it, 179 to 181 in 0..360
# longitudes: 9 x 9 points), every field and level (55 messages, simple packing). The southern
# jet runs through it. scripts/test.d/30-nimbrel-weather checks `winds --file` of it against
# world.py at a point inside, and lists it with `grib`.
# Usage: tests/cli/make-winds-fixture.sh   (python3 only; ends the stand-in it starts)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
python3 "$root/tools/model_service/model_service.py" --port-file "$work/port" --log "$work/log" \
  --now 2026-01-01T17:00:00Z --max-seconds 30 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do
  [ -s "$work/port" ] && break
  sleep 0.1
done
levels=""
for hpa in 925 850 700 600 500 400 300 250 200 150 100; do levels="$levels&lev_${hpa}_mb=on"; done
url="http://127.0.0.1:$(cat "$work/port")/cgi-bin/filter_gfs_0p25_1hr.pl?dir=%2Fgfs.20260101%2F12%2Fatmos"
url="$url&file=gfs.t12z.pgrb2.0p25.f003&var_HGT=on&var_RH=on&var_TMP=on&var_UGRD=on&var_VGRD=on$levels"
url="$url&subregion=&toplat=-47.00&leftlon=179.00&rightlon=181.00&bottomlat=-49.00"
python3 -c 'import sys, urllib.request; sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1]).read())' \
  "$url" >"$root/tests/cli/winds-world-f003.grib2"
echo "wrote tests/cli/winds-world-f003.grib2 ($(wc -c <"$root/tests/cli/winds-world-f003.grib2") bytes)"

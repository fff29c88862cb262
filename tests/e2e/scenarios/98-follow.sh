# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Following real weather end to end: the report service stand-in serves the real hour
# (shifted to today's clock, since the program judges reports by its own), the module
# stand-in knows the hour's stations with their positions, and Edit > Follow Real Weather is
# turned on and off with real keys (Alt+E, F). With the aircraft at KJFK and FollowRadiusNm
# 160 (about 100 stations), every station within the radius holds what nimbrel-weather
# makes of its report and none outside it was written; unknown stations are counted in the
# title; each fault of the service (204, 400, 429 with and without Retry-After, 500, an
# HTML page, garbage, 5 MB, a dripping and a silent server, a closed port) writes nothing,
# leaves a station's block as it was and says why in the title. A WM_NULL probe every
# 200 ms runs all along but for the screenshots. Figures: the probe's worst answer, the
# window's CPU per tick of a 100-station cycle, the growth of the program's resident memory
# over several cycles.
# Screenshots of the title with a status in build/e2e (the program runs in a Wine virtual
# desktop for them: without a window manager no caption is drawn).

follow_radius_nm=160
follow_closed_source=

# follow_place LAT LON: the aircraft there (control 15, then 16: millionths of a degree).
follow_place() {
  local lat lon
  lat=$(awk -v d="$1" 'BEGIN { printf "%d", d * 1000000 + (d < 0 ? -0.5 : 0.5) }')
  lon=$(awk -v d="$2" 'BEGIN { printf "%d", d * 1000000 + (d < 0 ? -0.5 : 0.5) }')
  drive control 15 "$lat" + control 16 "$lon" >/dev/null
  wait_received "^aircraft " 5 >/dev/null
}

# Edit > Follow Real Weather, as a user types it.
follow_toggle() { drive keys alt+e f >/dev/null; }

# follow_off: the item unchecked (when it was checked: the title has a status while
# following is on); the title drops the status.
follow_off() {
  drive title >/dev/null
  title_now "$t_aircraft" && return
  follow_toggle
  drive wait-title "$t_aircraft" 10 >/dev/null
}

# The probe running (its pause file), if any: a screenshot pauses it.
probe_pause_file=

follow_shot() {
  local shot=$work/$1.png
  # The capture grabs the X server: a probe waiting meanwhile would time the harness. The
  # pause is waited out past a probe already sent (its period and time-out are 200 ms at most).
  if [ -n "$probe_pause_file" ]; then
    touch "$probe_pause_file"
    sleep 0.5
  fi
  import -window root "$shot" 2>/dev/null
  [ -n "$probe_pause_file" ] && rm -f "$probe_pause_file"
  mkdir -p "$root/build/e2e"
  [ -s "$shot" ] && cp "$shot" "$root/build/e2e/"
}

# The Wine virtual desktop for this scenario's programs: its windows get frames and
# captions, so a screenshot shows the title. Removed again at the end.
follow_desktop() {
  if [ "$1" = on ]; then
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Follow /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Follow /d 1280x800 /f >/dev/null 2>&1
  else
    wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1
  fi
}

follow_probe_pid=
# follow_probe_start FILE: WM_NULL to the main window every 200 ms, each waited for up to
# 200 ms, until FILE.stop exists; none while FILE.pause exists.
follow_probe_start() {
  rm -f "$1" "$1.stop" "$1.pause"
  wine "$driver" probe-responsive 900 200 200 "$(winepath -w "$1.stop" 2>/dev/null)" \
    "$(winepath -w "$1.pause" 2>/dev/null)" 2>/dev/null | tr -d '\r' >"$1" &
  follow_probe_pid=$!
  probe_pause_file=$1.pause
}
follow_probe_stop() {
  [ -n "$follow_probe_pid" ] || return
  touch "$1.stop"
  await_exit "$follow_probe_pid" 100
  follow_probe_pid=
  probe_pause_file=
  sed 's/^/  probe | /' "$1" | tail -n 8
}

# follow_expected LAT LON: the stations of the hour within the radius of the point, one a
# line "in ICAO DISTANCE", and those in the box around it but outside the radius "out ICAO
# DISTANCE"; the module has the same positions (the same list). Stations within half a
# mile of the edge are "edge": rounding may put them either side.
follow_expected() {
  "$report_service_python" - "$report_corpus" "$1" "$2" "$follow_radius_nm" <<'EOF'
import csv, math, re, sys
path, lat0, lon0, radius = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
lines = open(path, newline="").read().splitlines()
start = next(n for n, line in enumerate(lines) if line.startswith("raw_text,"))
rows = csv.reader(lines[start:])
header = next(rows)
column = {}
for n, name in enumerate(header):
    column.setdefault(name, n)
seen = set()
def nm(a1, o1, a2, o2):
    r = math.pi / 180
    h = math.sin((a2 - a1) * r / 2) ** 2 + math.cos(a1 * r) * math.cos(a2 * r) * math.sin((o2 - o1) * r / 2) ** 2
    return 2 * 3440.065 * math.asin(math.sqrt(min(1.0, h)))
for row in rows:
    station = row[column["station_id"]].strip()
    if station in seen or not re.fullmatch(r"[A-Z0-9]{3,4}", station):
        continue
    seen.add(station)
    try:
        lat, lon = float(row[column["latitude"]]), float(row[column["longitude"]])
    except ValueError:
        continue
    d = nm(lat0, lon0, lat, lon)
    if d > radius * 1.6:
        continue
    kind = "edge" if abs(d - radius) < 0.5 else "in" if d < radius else "out"
    print(kind, station, f"{d:.1f}")
EOF
}

# follow_reports ICAO...: "ICAO REPORT" for each station the service has a report of now
# (one request; the METAR/SPECI word dropped).
follow_reports() {
  local ids
  ids=$(tr ' ' ',' <<<"$*")
  report_service_get "/api/data/metar?ids=$ids&format=raw" | awk '{ if ($1 == "METAR" || $1 == "SPECI") $1 = ""; sub(/^ /, ""); print $1 " " $0 }'
}

# follow_dump_all FILE ICAO...: the blocks the stand-in holds for the stations, "ICAO HEX" a
# line, asked in one run of the driver.
follow_dump_all() {
  local file=$1 icao words=()
  shift
  for icao in "$@"; do words+=(control 17 "$(icao_argument "$icao")" +); done
  drive "${words[@]}" sleep 1 >/dev/null
  received | sed -n 's/^station \([A-Z0-9]*\) stamp=[0-9]* block=\([0-9A-Fa-f]*\)$/\1 \2/p' >"$file"
}

# follow_compare_written DIR: every station within the radius (DIR/expected.txt) has a
# written block that shows as its report merged into the block it held before (DIR/before.txt:
# what the window does with a report), and no station outside the radius was written.
# Prints every difference.
follow_compare_written() {
  local dir=$1 kind icao distance block before report
  received | sed -n 's/^written \([A-Z0-9]*\) stamp=[0-9]* block=\([0-9A-Fa-f]*\)$/\1 \2/p' >"$dir/written.txt"
  follow_reports $(awk '$1 != "out" { print $2 }' "$dir/expected.txt") >"$dir/reports.txt"
  local inside=0 outside_written=0 matched=0 differs=0 missing=0 unreadable=0
  while read -r kind icao distance; do
    block=$(awk -v s="$icao" '$1 == s { b = $2 } END { print b }' "$dir/written.txt")
    if [ "$kind" = out ]; then
      if [ -n "$block" ]; then
        outside_written=$((outside_written + 1))
        echo "  written though $distance nm away (outside $follow_radius_nm): $icao"
      fi
      continue
    fi
    [ "$kind" = edge ] && continue
    inside=$((inside + 1))
    report=$(awk -v s="$icao" '$1 == s { $1 = ""; sub(/^ /, ""); print; exit }' "$dir/reports.txt")
    if [ -z "$report" ]; then
      continue  # the service has no report of it: nothing to write
    fi
    if ! weather_tool show --metar "$report" >/dev/null 2>&1; then
      unreadable=$((unreadable + 1))  # a report the program cannot read either
      [ -n "$block" ] && echo "  $icao written though its report does not read: $report"
      continue
    fi
    if [ -z "$block" ]; then
      missing=$((missing + 1))
      echo "  not written: $icao ($distance nm): $report"
      continue
    fi
    before=$(awk -v s="$icao" '$1 == s { b = $2 } END { print b }' "$dir/before.txt")
    weather_tool show --block "$block" >"$dir/block-$icao.txt"
    weather_tool show --metar "$report" --over-block "${before:-none}" 2>/dev/null >"$dir/report-$icao.txt"
    if diff <(weather_lists_only <"$dir/block-$icao.txt") <(weather_lists_only <"$dir/report-$icao.txt") \
      >"$dir/diff-$icao.txt"; then
      matched=$((matched + 1))
    else
      differs=$((differs + 1))
      echo "  $icao ($report): the module holds other weather than the report over its block before:"
      sed 's/^/    /' "$dir/diff-$icao.txt" | head -n 12
    fi
  done <"$dir/expected.txt"
  echo "  within $follow_radius_nm nm: $inside stations; written and matching: $matched; differing: $differs;" \
    "not written: $missing; reports that do not read: $unreadable; written outside: $outside_written"
  follow_matched=$matched
  check "every station within the radius with a report holds the decoding of its report ($matched match)" \
    test "$differs" -eq 0 -a "$missing" -eq 0 -a "$matched" -gt 0
  check "no station outside the radius was written ($outside_written were)" test "$outside_written" -eq 0
}

# follow_cycle NAME LAT LON: the aircraft moved there, following turned off and on; until
# the title says how many stations were set.
follow_cycle() {
  follow_place "$2" "$3"
  follow_off
  follow_toggle
  drive wait-title-has "stations set" 90
  check "$1: a cycle at the new place ends with its count in the title" title_holds "stations set"
}

# follow_fault MODE LAT LON ICAO KEYWORD SECONDS: the service in MODE, the aircraft moved to
# a new place (a new URL) near ICAO, following turned off and on: within SECONDS the title
# says KEYWORD; nothing is written and ICAO's block stays as it was.
follow_fault() {
  local mode=$1 lat=$2 lon=$3 icao=$4 keyword=$5 seconds=$6 before after written
  follow_place "$lat" "$lon"
  follow_off
  before=$(station_block_dump "$icao")
  written=$(written_count)
  if [ "$mode" = refused ]; then
    set_report_source "$follow_closed_source"
  else
    report_service_mode "$mode"
  fi
  follow_toggle
  drive wait-title-has "$keyword" "$seconds"
  check "$mode: the title says why ($keyword)" title_holds "$keyword"
  case $mode in
    drip | silent | 429 | refused) follow_shot "follow-$mode" ;;
  esac
  # A write would come on the next tick after the answer, a few stations a second.
  check "$mode: nothing written within 2 s ($(($(written_count) - written)) blocks)" no_write_since "$written" 2
  after=$(station_block_dump "$icao")
  check "$mode: $icao's block unchanged" test -n "$before" -a "$before" = "$after"
  [ "$mode" = refused ] || report_service_mode ok
}

# title_holds TEXT: the last wait-title-has ended with TEXT in the title (not with a title
# that lacks it, whose line names TEXT too).
title_holds() { grep -E '^title \[.*\] after [0-9]+ ms$' <<<"$out" | grep -F -- "$1" >/dev/null; }

# Resident memory split: anonymous memory (heaps, data) and mapped files (code).
follow_rss_parts() {
  awk '/^RssAnon/ { a = $2 } /^RssFile/ { f = $2 } END { print "anon " a " kB, files " f " kB" }' \
    "/proc/$(program_unix_pid "$program")/status" 2>/dev/null
}

# follow_start_program DIR: the program, timing its follow ticks into DIR/times.txt; until
# its title shows the aircraft's weather (a status may follow it).
follow_start_program() {
  NIMBREL_FOLLOW_TIMES=$(winepath -w "$1/times.txt" 2>/dev/null) start_program
  drive wait-title-has "$t_aircraft" 30
}

scenario_follow() {
  local dir=$work/follow
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ ! -x "$report_service_python" ]; then
    check "python3 for the report service stand-in" false
    return
  fi
  if ! report_service_start "$dir"; then
    check "the report service stand-in starts" false
    report_service_stop
    return
  fi
  follow_desktop on
  local ini a
  a=$(appdata)
  ini=$(settings_file)
  mkdir -p "$(dirname "$ini")"
  # The stations form of the source: the program turns it into the area form.
  printf '[Settings]\r\nReportSource=http://127.0.0.1:%s/api/data/metar?ids={ids}&format=raw\r\nFollowRealWeather=0\r\nFollowMinutes=5\r\nFollowRadiusNm=%s\r\nIncludeWindsAloft=0\r\nEaseRadiusNm=0\r\n' \
    "$report_service_port" "$follow_radius_nm" >"$ini"

  # KJFK, where about 100 stations lie within the radius.
  local jfk_lat=40.63 jfk_lon=-73.77
  start_standin follow --tick-ms 0 --stations "$(winepath -w "$report_corpus" 2>/dev/null)" \
    --aircraft "$jfk_lat,$jfk_lon"
  check "the stand-in knows the hour's stations" wait_received '^stations [0-9]+ ' 10
  follow_start_program "$dir"
  check "connected, on the aircraft's weather" has_title "$t_aircraft"
  follow_probe_start "$dir/probe-1.txt"

  # ---- the first cycle: about 100 stations around KJFK
  local rss_start
  rss_start=$(vm_rss_kb)
  follow_expected "$jfk_lat" "$jfk_lon" >"$dir/expected.txt"
  follow_dump_all "$dir/before.txt" $(awk '{ print $2 }' "$dir/expected.txt")
  check "the stand-in gave the blocks of the stations around KJFK before ($(wc -l <"$dir/before.txt"))" \
    test "$(wc -l <"$dir/before.txt")" -ge 100
  follow_toggle
  drive wait-title-has "stations set" 120
  check "Alt+E, F turns following on: the title says how many stations were set" title_holds "stations set"
  local first_title=$out
  follow_shot follow-set
  check "the choice is kept in the settings" grep -q '^FollowRealWeather=1' <(tr -d '\r' <"$ini")
  check "the stations form of ReportSource was asked as an area (bbox)" \
    grep -q 'path="/api/data/metar?bbox=' "$report_service_log"
  check "the program's User-Agent names it" grep -q 'ua="Nimbrel/' "$report_service_log"
  local rss_first ticks_first
  rss_first=$(vm_rss_kb)
  local parts_first
  parts_first=$(follow_rss_parts)
  ticks_first=$(tr -d '\r' <"$dir/times.txt" 2>/dev/null | grep -c '^stations=')
  local cpu_max cpu_sum wall_max
  read -r cpu_max cpu_sum wall_max < <(tr -d '\r' <"$dir/times.txt" 2>/dev/null | awk '/^stations=/ {
      for (i = 2; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] + 0 }
      s += v["cpu_us"]; if (v["cpu_us"] > m) m = v["cpu_us"]; if (v["wall_us"] > w) w = v["wall_us"]
    } END { print m + 0, s + 0, w + 0 }')
  follow_compare_written "$dir"
  service_fields "$dir" $(awk '$1 == "in" { print $2 }' "$dir/expected.txt")
  sed 's/^/  fields | /' <<<"$out" | tail -n 3
  check "the stations written hold the wind, QNH, temperature and cloud base the service decoded ($(tail -n 1 <<<"$out"))" \
    grep -q ' 0 disagree$' <<<"$out"
  local set_count
  set_count=$(sed -n 's/.*: \([0-9]*\) stations\{0,1\} set.*/\1/p' <<<"$first_title" | head -n 1)
  check "the title's count ($set_count set) is the stations written ($(received | grep -c '^written '))" \
    test "${set_count:--1}" -eq "$(received | grep -c '^written ')"
  figure "following, a cycle of $(received | grep -c '^written ') stations set around KJFK ($follow_radius_nm nm):" \
    "$ticks_first ticks wrote, the window thread's CPU per tick at most $((cpu_max / 1000)).$(((cpu_max % 1000) / 100)) ms," \
    "$((cpu_sum / 1000)) ms in all; the longest tick held the window $((wall_max / 1000)).$(((wall_max % 1000) / 100)) ms" \
    "(NIMBREL_FOLLOW_TIMES; Wine counts thread CPU in 10 ms steps)"

  # ---- more cycles elsewhere: the resident memory after them
  local rss_steps=""
  follow_cycle "Honolulu" 21.33 -157.92
  rss_steps+=" $(vm_rss_kb)"
  local parts_second
  parts_second=$(follow_rss_parts)
  follow_cycle "San Juan" 18.43 -66.02
  rss_steps+=" $(vm_rss_kb)"
  follow_cycle "Madrid" 40.48 -3.57
  rss_steps+=" $(vm_rss_kb)"
  follow_cycle "Warsaw" 52.17 20.97
  local rss_more
  rss_more=$(vm_rss_kb)
  rss_steps+=" $rss_more"

  # ---- stations the simulator does not know: skipped and counted
  local written before_unknown reports_sent
  written=$(written_count)
  report_service_mode unknown-stations
  follow_place 35.53 139.77
  follow_off
  follow_toggle
  drive wait-title-has "unknown" 60
  reports_sent=$(grep ' request mode=unknown-stations ' "$report_service_log" | tail -n 1 | sed -n 's/.* reports=\([0-9]*\) .*/\1/p')
  check "unknown stations: the title counts them ($reports_sent sent)" title_holds " ${reports_sent:-x} unknown"
  check "unknown stations: none written" test "$(written_count)" -eq "$written"
  follow_shot follow-unknown
  report_service_mode ok

  # ---- faults of the service, each at a place of its own (a URL of its own)
  follow_fault 204 60.2 11.1 ENGM "no reports within" 30
  follow_fault 400 59.63 17.93 ESSA "HTTP 400" 30
  follow_fault 500 60.32 24.97 EFHK "HTTP 500" 30
  follow_fault html 41.78 12.22 LIRF "sent no reports" 30
  follow_fault garbage 47.42 19.27 LHBP "sent no reports" 30
  follow_fault huge 48.12 16.57 LOWW "sent over 2 MB" 30
  follow_fault drip 50.1 14.27 LKPR "timed out" 40
  follow_fault silent -26.12 28.22 FAOR "timed out" 40
  # A source pointing at a port where nobody listens.
  follow_closed_source="http://127.0.0.1:$("$report_service_python" "$root/tools/report_service/free_port.py")/api/data/metar?bbox={bbox}&format=raw"
  follow_fault refused -23.42 -46.47 SBGR "refused" 30
  follow_off
  set_report_source "http://127.0.0.1:$report_service_port/api/data/metar?bbox={bbox}&format=raw"
  # A 429 holds every call for a minute: last, then the program started anew for the other.
  follow_fault 429 -33.95 151.17 YSSY "too many requests" 30
  local rss_end
  rss_end=$(vm_rss_kb)
  follow_probe_stop "$dir/probe-1.txt"
  stop_program close
  check "exit code 0 after following (got $exit_code)" test "$exit_code" -eq 0

  # 429 without Retry-After: following is still on from the settings, the aircraft in Alaska.
  report_service_mode 429-bare
  follow_place 61.17 -150.02
  written=$(written_count)
  local panc_before
  panc_before=$(station_block_dump PANC)
  follow_start_program "$dir"
  follow_probe_start "$dir/probe-2.txt"
  drive wait-title-has "too many requests" 30
  sleep 3
  check "429-bare: following on from the settings, the title says why (too many requests)" title_holds "too many requests"
  follow_shot follow-429-bare
  check "429-bare: nothing written within 2 s" no_write_since "$written" 2
  check "429-bare: PANC's block unchanged" test -n "$panc_before" -a "$panc_before" = "$(station_block_dump PANC)"
  follow_probe_stop "$dir/probe-2.txt"
  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  report_service_mode ok
  stop_standin
  report_service_stop
  follow_desktop off
  # Following stays on in the settings: a later program would follow at start.
  rm -f "$ini"

  # ---- politeness, from the service's log: the program's calls, none of one URL within a minute
  local polite
  polite=$("$report_service_python" - "$report_service_log" <<'EOF'
import datetime as dt, re, sys
last, calls, again = {}, 0, []
for line in open(sys.argv[1], encoding="utf-8"):
    m = re.match(r'(\S+) request .* ua="Nimbrel/[^"]*" method=GET path="([^"]*)"', line)
    if not m:
        continue
    when = dt.datetime.strptime(m.group(1), "%Y-%m-%dT%H:%M:%S.%fZ")
    calls += 1
    if m.group(2) in last and (when - last[m.group(2)]).total_seconds() < 60:
        again.append(m.group(2))
    last[m.group(2)] = when
print(calls, len(again), " ".join(again))
EOF
)
  check "the program's $(cut -d' ' -f1 <<<"$polite") calls asked no URL twice within a minute (again: $(cut -d' ' -f2- <<<"$polite"))" \
    test "$(cut -d' ' -f2 <<<"$polite")" = 0

  # ---- the figures
  local probes=0 slow=0 longest=0 p s l f
  for f in "$dir/probe-1.txt" "$dir/probe-2.txt"; do
    read -r p s l < <(sed -n 's/^probes \([0-9]*\) slow \([0-9]*\) longest-ms \([0-9]*\) .*/\1 \2 \3/p' "$f" | tail -n 1)
    probes=$((probes + ${p:-0}))
    slow=$((slow + ${s:-1}))
    [ "${l:-0}" -gt "$longest" ] && longest=$l
  done
  figure "following: the longest answer to a WM_NULL probe every 200 ms, drip and silent server included:" \
    "$longest ms ($probes probes, $slow not answered within 200 ms)"
  check "the window answered every probe within 200 ms ($slow of $probes did not)" test "$slow" -eq 0 -a "$probes" -gt 0
  local rss_second
  read -r rss_second _ <<<"$rss_steps"
  # Measured apart: the one-off growth from the first cycle to the second is a region the size
  # of the main window's pixels (its surface in the virtual desktop), in heap memory; without
  # the virtual desktop, four cycles after the first grew nothing.
  figure "following: resident memory $(mb "$rss_start") before following, $(mb "$rss_first") after the first cycle," \
    "$(mb "$rss_second") after the second, $(mb "$rss_end") after fifteen more (kB after cycles 2 to 5:$rss_steps):" \
    "growth $((rss_second - rss_first)) kB from the first cycle to the second, $((rss_end - rss_second)) kB over the" \
    "fourteen after it (target at most 1024 kB); after the first cycle $parts_first, after the second $parts_second"
  echo "  screenshots: $root/build/e2e/follow-set.png, follow-unknown.png, follow-drip.png, follow-silent.png," \
    "follow-refused.png, follow-429.png, follow-429-bare.png"
}

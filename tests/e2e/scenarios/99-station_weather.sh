# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Edit > Real Weather at Station (Ctrl+R) end to end, against the report service stand-in
# (the real hour shifted to today's clock) and the module stand-in that knows the hour's
# stations: the prompt shows the station shown; another station typed fetches its newest
# report into Set from METAR with its age, whose OK writes what nimbrel-weather makes of the
# report over the station's block, and Ctrl+Z puts the block back. A time asked fetches the
# report as it was then. A service error and a closed port open the dialog empty, saying
# why, and write nothing; a badly typed station is not fetched. The window answers a WM_NULL
# probe while a dripping server is being read, and that fetch ends as timed out within the
# 15 s limit; closed during a fetch, the program ends at once. The block written holds what the
# service itself decoded of the report (wind, QNH, temperature, cloud base).

# station_report ICAO: the newest report the service serves for the station, without the
# METAR/SPECI word.
station_report() {
  report_service_get "/api/data/metar?ids=$1&format=raw" | head -n 1 | sed -E 's/^(METAR|SPECI) //'
}
strip_report_word() { sed -E 's/^(METAR|SPECI) //'; }

# station_field ID: the first line of field ID's text in the last dialog the driver read.
station_field() {
  awk -v p="field $1 [" 'index($0, p) == 1 { t = substr($0, length(p) + 1); sub(/\]( locked)?$/, "", t) } END { print t }' <<<"$out"
}

# station_time DDHHMMZ [MINUTES]: the report's time in this month (or the last, for a day
# ahead of today) as the prompt takes it, YYYY-MM-DD HH:MM, moved by MINUTES.
station_time() {
  "$report_service_python" - "$1" "${2:-0}" <<'EOF'
import datetime as dt, sys
group, minutes = sys.argv[1], int(sys.argv[2])
now = dt.datetime.now(dt.timezone.utc)
day, hour, minute = int(group[0:2]), int(group[2:4]), int(group[4:6])
month_start = now.replace(day=1, hour=0, minute=0, second=0, microsecond=0)
if day > now.day:
    month_start = (month_start - dt.timedelta(days=1)).replace(day=1)
when = month_start + dt.timedelta(days=day - 1, hours=hour, minutes=minute + minutes)
print(when.strftime("%Y-%m-%d %H:%M"))
EOF
}
# The DDHHMMZ group of a report (the word after the station).
report_group() { awk '{ print $2 }' <<<"$1"; }
# not_later GROUP TIME: the report's DDHHMMZ is not later than TIME (YYYY-MM-DD HH:MM).
not_later() {
  local when
  when=$(station_time "$1" 2>/dev/null) || return 1
  [ -n "$when" ] && [[ ! "$when" > "$2" ]]
}
# The weather a block holds, as nimbrel-weather shows it (the stamp the module keeps in
# the block is not weather).
block_weather() { weather_tool show --block "${1#*block=}" | weather_lists_only; }

# station_fetch_fails KEYWORD SECONDS: Ctrl+R, KORD, OK: within SECONDS Set from METAR opens
# empty saying KEYWORD; its OK (a report is needed) leaves it open, Cancel closes it;
# nothing written. (KORD: the service is asked for KMDW's latest report at most once a
# minute, and the program keeps to that.)
station_fetch_fails() {
  local keyword=$1 written
  written=$(written_count)
  drive keys ctrl+r + dialog "Real Weather at Station" 10 1121=KORD ok + dialog "Set from METAR" "$2" 1111 1112 ok
  check "$keyword: Set from METAR opens without a report" test -z "$(station_field 1111)" -a -n "$(station_field 1112)"
  check "$keyword: it says why ($(station_field 1112))" grep -qF -- "$keyword" <<<"$(station_field 1112)"
  check "$keyword: OK without a report leaves the dialog open" has '^dialog still open$'
  drive dialog "Set from METAR" 5 cancel
  check "$keyword: Cancel closes it" has '^dialog closed by cancel$'
  check "$keyword: nothing written within 2 s" no_write_since "$written" 2
}

scenario_station_weather() {
  local dir=$work/station_weather
  rm -rf "$dir"
  mkdir -p "$dir"
  if ! report_service_start "$dir"; then
    check "the report service stand-in starts" false
    report_service_stop
    return
  fi
  local ini
  ini=$(settings_file)
  mkdir -p "$(dirname "$ini")"
  printf '[Settings]\r\nReportSource=http://127.0.0.1:%s/api/data/metar?ids={ids}&format=raw\r\nFollowRealWeather=0\r\nIncludeWindsAloft=0\r\nEaseRadiusNm=0\r\n' \
    "$report_service_port" >"$ini"
  # The aircraft at KORD: KMDW is another station of the hour, 15 nm away.
  start_standin station_weather --tick-ms 0 --stations "$(winepath -w "$report_corpus" 2>/dev/null)" \
    --aircraft "41.98,-87.9"
  check "the stand-in knows the hour's stations" wait_received '^stations [0-9]+ ' 10
  start_program
  drive wait-title-has "$t_aircraft" 30
  check "connected, on the aircraft's weather" has_title "$t_aircraft"

  # ---- the newest report of another station, written and undone
  local report before written
  report=$(station_report KMDW)
  before=$(station_block_dump KMDW)
  written=$(written_count)
  drive keys ctrl+r + dialog "Real Weather at Station" 10 1121 1123 1121=KMDW ok
  check "Ctrl+R opens the prompt with the station shown ($(station_field 1121))" \
    grep -qE '^[A-Z][A-Z0-9]{3}$' <<<"$(station_field 1121)"
  check "the prompt's note says what is fetched ($(station_field 1123))" \
    grep -q '^The latest report of [A-Z0-9]*\.$' <<<"$(station_field 1123)"
  drive dialog "Set from METAR" 20 1111 1112 ok
  local shown note
  shown=$(station_field 1111 | strip_report_word)
  note=$(station_field 1112)
  check "Set from METAR holds KMDW's newest report from the service ($report)" \
    test -n "$report" -a "$shown" = "$report"
  check "the note gives its age and the host ($note)" \
    grep -qE '^Observed .+ ago \([0-9]{2}:[0-9]{2}Z\), from 127\.0\.0\.1\.$' <<<"$note"
  check "the request asked for KMDW" grep -q 'path="/api/data/metar?ids=KMDW&format=raw"' "$report_service_log"
  check "OK writes KMDW" wait_received '^written KMDW ' 10
  local block
  block=$(received | sed -n 's/^written KMDW stamp=[0-9]* block=\([0-9A-Fa-f]*\)$/\1/p' | tail -n 1)
  weather_tool show --block "$block" >"$dir/block-KMDW.txt"
  weather_tool show --metar "$report" --over-block "$(sed 's/.*block=//' <<<"$before")" \
    >"$dir/report.txt" 2>/dev/null
  check "KMDW holds the report over its block before (nimbrel-weather)" \
    diff <(weather_lists_only <"$dir/block-KMDW.txt") <(weather_lists_only <"$dir/report.txt")
  service_fields "$dir" KMDW
  check "KMDW holds the wind, QNH, temperature and cloud base the service decoded ($out)" \
    grep -q ' 0 disagree$' <<<"$out"
  check "one block written ($(($(written_count) - written)))" test "$(written_count)" -eq $((written + 1))
  drive keys ctrl+z
  wait_received "^written KMDW " 10
  local i after
  for i in $(seq 1 30); do
    [ "$(written_count)" -ge $((written + 2)) ] && break
    sleep 0.2
  done
  after=$(station_block_dump KMDW)
  check "Ctrl+Z writes KMDW again" test "$(written_count)" -eq $((written + 2))
  check "Ctrl+Z puts KMDW's weather back" \
    test -n "$before" -a -n "$after" -a "$(block_weather "$before")" = "$(block_weather "$after")"

  # ---- asked again within the minute: the report of the last answer, and no call
  local calls
  calls=$(grep -c 'path="/api/data/metar?ids=KMDW&format=raw"' "$report_service_log")
  drive keys ctrl+r + dialog "Real Weather at Station" 10 1121=KMDW ok + dialog "Set from METAR" 20 1111 cancel
  check "asked again within the minute: the same report ($(station_field 1111 | strip_report_word))" \
    test "$(station_field 1111 | strip_report_word)" = "$report"
  check "asked again within the minute: the service was not called again" \
    test "$(grep -c 'path="/api/data/metar?ids=KMDW&format=raw"' "$report_service_log")" -eq "$calls"

  # ---- a time asked: the report as it was then
  local asked group
  asked=$(station_time "$(report_group "$report")" -60)
  written=$(written_count)
  drive keys ctrl+r + dialog "Real Weather at Station" 10 1121=KMDW "1122=$asked" 1123 ok
  check "a time: the note names it ($(station_field 1123))" \
    grep -qF "The report of KMDW as it was at" <<<"$(station_field 1123)"
  drive dialog "Set from METAR" 20 1111 1112 cancel
  shown=$(station_field 1111 | strip_report_word)
  note=$(station_field 1112)
  check "a time: the service was asked for it (date=)" \
    grep -qE 'path="/api/data/metar\?ids=KMDW&format=raw&date=[0-9]{8}_[0-9]{4}' "$report_service_log"
  # The hour holds one report a station: an hour before it there is none.
  check "a time an hour before KMDW's only report ($asked): no report, said ($note)" \
    test -z "$shown" -a -n "$note"
  # A time after it (and before now), the service sending each report twice and once an
  # hour older: the newest report not later than the time asked.
  report_service_mode duplicates
  asked=$(station_time "$(report_group "$report")" 5)
  drive keys ctrl+r + dialog "Real Weather at Station" 10 1121=KMDW "1122=$asked" ok \
    + dialog "Set from METAR" 20 1111 1112 cancel
  report_service_mode ok
  shown=$(station_field 1111 | strip_report_word)
  group=$(report_group "$shown")
  note=$(station_field 1112)
  check "a time ($asked): the report as it was then ($shown)" test -n "$shown" -a "$shown" = "$report"
  check "a time: its DDHHMMZ ($group) not later than $asked" not_later "$group" "$asked"
  check "a time: the note says how long before the time asked ($note)" \
    grep -qE '^Observed .*, 5 minutes before the time asked, from 127\.0\.0\.1\.$' <<<"$note"
  check "a time, cancelled: nothing written within 2 s" no_write_since "$written" 2

  # ---- failures: nothing to write
  report_service_mode 500
  station_fetch_fails "answered with an error (HTTP 500)" 20
  report_service_mode ok
  set_report_source "http://127.0.0.1:$("$report_service_python" "$root/tools/report_service/free_port.py")/api/data/metar?ids={ids}&format=raw"
  station_fetch_fails "Could not reach 127.0.0.1" 20
  set_report_source "http://127.0.0.1:$report_service_port/api/data/metar?ids={ids}&format=raw"

  # ---- a station typed badly: the note says so, OK is greyed and does not fetch
  local requests
  requests=$(grep -c ' request ' "$report_service_log")
  drive keys ctrl+r + dialog "Real Weather at Station" 10 1121=12 1123 1 ok
  check "a bad station: the note asks for an ICAO identifier ($(station_field 1123))" \
    grep -qF "4-letter ICAO identifier" <<<"$(station_field 1123)"
  check "a bad station: OK is greyed" has '^field 1 \[OK\] locked$'
  check "a bad station: OK does not close the prompt" has '^dialog still open$'
  drive dialog "Real Weather at Station" 5 cancel
  check "a bad station: Cancel closes it" has '^dialog closed by cancel$'
  check "a bad station: nothing fetched" test "$(grep -c ' request ' "$report_service_log")" -eq "$requests"

  # ---- a dripping server: the window answers while the fetch runs; it ends as timed out
  # (KMKE: a station not asked for within the minute)
  report_service_mode drip
  written=$(written_count)
  local asked_at
  drive keys ctrl+r + dialog "Real Weather at Station" 10 1121=KMKE ok
  asked_at=$(millis)
  drive sleep 500
  local probe
  probe=$(wine "$driver" probe-responsive 3 200 200 2>/dev/null | tr -d '\r')
  sed 's/^/  probe | /' <<<"$probe" | tail -n 4
  local probes slow longest
  read -r probes slow longest < <(sed -n 's/^probes \([0-9]*\) slow \([0-9]*\) longest-ms \([0-9]*\).*/\1 \2 \3/p' <<<"$probe")
  check "drip: the window answered every probe within 200 ms during the fetch (${slow:-?} of ${probes:-?} slow)" \
    test "${slow:-1}" -eq 0 -a "${probes:-0}" -gt 0
  check "drip: the probe ran while the service dripped KMKE's report" \
    grep -q ' request mode=drip .*path="/api/data/metar?ids=KMKE&format=raw"' "$report_service_log"
  figure "Real Weather at Station: the longest answer to a WM_NULL probe during a dripping fetch: ${longest:-?} ms"
  drive wait-dialog "Set from METAR" 30
  local gave_up=$(($(millis) - asked_at))
  drive dialog "Set from METAR" 5 1111 1112 cancel
  check "drip: Set from METAR opens empty saying timed out ($(station_field 1112))" \
    test -z "$(station_field 1111)" -a -n "$(grep -F "timed out" <<<"$(station_field 1112)")"
  # The 15 s limit holds the whole fetch, with 3 s of slack for Wine and the dialog.
  check "drip: given up within the 15 s limit and 3 s more, not much before it ($gave_up ms after OK)" \
    test "$gave_up" -ge 14000 -a "$gave_up" -le 18000
  figure "Real Weather at Station: a dripping server given up on $gave_up ms after the prompt's OK (limit 15 s)"
  check "drip: nothing written within 2 s" no_write_since "$written" 2

  # ---- closed during a fetch: the window's own close path ends the program at once, the
  # fetch in flight left behind (KMSN: a station not asked for within the minute)
  drive keys ctrl+r + dialog "Real Weather at Station" 10 1121=KMSN ok + sleep 500
  check "close during a fetch: the service is dripping KMSN's report" \
    grep -q ' request mode=drip .*path="/api/data/metar?ids=KMSN&format=raw"' "$report_service_log"
  local closed_at ended_ms
  closed_at=$(millis)
  drive close >/dev/null
  await_exit "$program" 100
  ended_ms=$(($(millis) - closed_at))
  program=
  check "close during a fetch: the program ended within 2 s of WM_CLOSE ($ended_ms ms), exit code 0 (got $ended_code)" \
    test "$ended_code" -eq 0 -a "$ended_ms" -le 2000
  figure "Real Weather at Station: the program ended $ended_ms ms after WM_CLOSE, a fetch in flight"
  report_service_mode ok
  stop_standin
  report_service_stop
  rm -f "$ini"
}

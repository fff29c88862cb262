# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Winds aloft end to end: following real weather with Include winds aloft on, against the
# report service stand-in and the model service stand-in (a synthetic world whose wind,
# temperature and heights are known at every point). The aircraft at KDEN (5,434 ft: 850 hPa
# lies underground there), FollowRadiusNm 60: every station written holds, above its report's
# surface layer, the world's levels at its position within the precision asked; the title names
# the run and hour. Then the model's service cuts its answer, and answers 503: the stations are
# written with their reports and keep the upper layers they had, and the title says why. A
# WM_NULL probe every 200 ms, each waited for 100 ms, runs all along but for the screenshot (which
# grabs the X server). Figures: the window's CPU per tick, the model's calls. A screenshot of
# KDEN's side view with the winds aloft in build/e2e.

winds_radius_nm=60

# winds_upper BLOCK_SHOW_FILE: the rows above the surface of the winds and temperatures.
winds_upper() { awk '/^(Winds|Temperature)\t/ { s = 1; next } /^$/ { s = 0 } s && $1 > 0' "$1"; }

# winds_written_shows DIR ICAO...: DIR/show-ICAO.txt, the lists of the last block written for
# each station that was written since the log's line FROM (DIR/from).
winds_written_shows() {
  local dir=$1 from icao block
  shift
  from=$(cat "$dir/from")
  received | tail -n "+$from" | sed -n 's/^written \([A-Z0-9]*\) stamp=[0-9]* block=\([0-9A-Fa-f]*\)$/\1 \2/p' \
    >"$dir/written.txt"
  for icao in $(awk '{ print $1 }' "$dir/written.txt" | sort -u); do
    block=$(awk -v s="$icao" '$1 == s { b = $2 } END { print b }' "$dir/written.txt")
    weather_tool show --block "$block" >"$dir/show-$icao.txt"
  done
}

# winds_mark DIR: what the log holds so far is before what comes next.
winds_mark() { echo $(($(received | wc -l) + 1)) >"$1/from"; }

# winds_fault MODE LAT LON ICAO CLAUSE: the model's service in MODE, the aircraft moved near
# ICAO (a new area, a new URL), following off and on: the cycle writes ICAO with its report,
# keeps the upper layers it had, and the title says CLAUSE.
winds_fault() {
  local mode=$1 lat=$2 lon=$3 icao=$4 clause=$5 dir=$work/winds/$1
  mkdir -p "$dir"
  follow_place "$lat" "$lon"
  follow_off
  weather_tool show --block "$(station_block_hex "$icao")" >"$dir/before.txt"
  model_service_mode "$mode"
  winds_mark "$dir"
  follow_toggle
  drive wait-title-has "stations set" 90
  check "$mode: the title says the winds' fault ($clause)" title_holds "$clause"
  winds_written_shows "$dir"
  check "$mode: $icao was written with its report" test -s "$dir/show-$icao.txt"
  check "$mode: $icao keeps the upper layers it had" \
    diff <(winds_upper "$dir/before.txt") <(winds_upper "$dir/show-$icao.txt")
  model_service_mode ok
}

scenario_winds() {
  local dir=$work/winds
  rm -rf "$dir"
  mkdir -p "$dir"
  if ! report_service_start "$dir" || ! model_service_start "$dir"; then
    check "the report and model service stand-ins start" false
    report_service_stop
    model_service_stop
    return
  fi
  follow_desktop on
  local ini
  ini=$(settings_file)
  mkdir -p "$(dirname "$ini")"
  {
    printf '[Settings]\r\nReportSource=http://127.0.0.1:%s/api/data/metar?ids={ids}&format=raw\r\n' "$report_service_port"
    printf 'FollowRealWeather=0\r\nFollowMinutes=5\r\nFollowRadiusNm=%s\r\nIncludeWindsAloft=1\r\nEaseRadiusNm=0\r\n' "$winds_radius_nm"
    printf 'WindsSource=%s\r\n' "$(model_service_source)"
  } >"$ini"

  local den_lat=39.86 den_lon=-104.67
  start_standin winds --tick-ms 0 --stations "$(winepath -w "$report_corpus" 2>/dev/null)" \
    --aircraft "$den_lat,$den_lon"
  check "the stand-in knows the hour's stations" wait_received '^stations [0-9]+ ' 10
  follow_start_program "$dir"
  check "connected, on the aircraft's weather" has_title "$t_aircraft"
  rm -f "$dir/probe.txt" "$dir/probe.txt.stop" "$dir/probe.txt.pause"
  wine "$driver" probe-responsive 600 200 100 "$(winepath -w "$dir/probe.txt.stop" 2>/dev/null)" \
    "$(winepath -w "$dir/probe.txt.pause" 2>/dev/null)" 2>/dev/null | tr -d '\r' >"$dir/probe.txt" &
  local probe_pid=$!
  probe_pause_file=$dir/probe.txt.pause

  # ---- a cycle around KDEN with the winds aloft
  winds_mark "$dir"
  follow_toggle
  drive wait-title-has "stations set" 120
  check "following with winds aloft: the title names the model's run and hour" \
    title_holds ", winds aloft "
  local clause run_hour first_hour
  clause=$(grep -oE 'winds aloft [0-9]{2}Z\+[0-9]+h' <<<"$out" | head -n 1)
  run_hour=$(sed -n 's/winds aloft \([0-9]*\)Z+.*/\1/p' <<<"$clause")
  first_hour=$(sed -n 's/.*Z+\([0-9]*\)h/\1/p' <<<"$clause")
  winds_written_shows "$dir"
  local shows=("$dir"/show-*.txt)
  check "stations around KDEN were written (${#shows[@]})" test -s "${shows[0]}"
  local run_utc
  run_utc=$("$report_service_python" -c 'import sys, time
now, hour = int(time.time()), int(sys.argv[1])
day = now - now % 86400
print(day + hour * 3600 if day + hour * 3600 <= now else day - 86400 + hour * 3600)' "${run_hour:-0}")
  "$report_service_python" "$root/tests/e2e/winds_world_check.py" "$run_utc" "${first_hour:-0}" "${shows[@]}" \
    >"$dir/check.txt" 2>&1
  sed 's/^/  world | /' "$dir/check.txt" | tail -n 12
  check "every station written holds the world's winds and temperatures aloft ($(tail -n 1 "$dir/check.txt"))" \
    grep -qE '^[1-9][0-9]* stations, [1-9][0-9]* levels, 0 disagree$' "$dir/check.txt"
  check "the model's calls named the program (User-Agent)" grep -q 'ua="Nimbrel/' "$model_service_log"
  # KDEN shown (Enter on the Station list, the identifier typed): its side view with the winds.
  drive key Station 0 enter + dialog "$station_caption" 20 1043=KDEN ok + wait-title-has "ICAO=KDEN" 10 \
    + wait-rows Winds 8 10 >/dev/null
  check "KDEN shown with its wind layers aloft" has '^rows Winds ([89]|1[0-9])$'
  follow_shot winds-side-view

  # ---- the model's service fails: the reports are written, the upper layers stay
  winds_fault cut 40.79 -111.97 KSLC "cut its answer short; surface only"
  winds_fault 503 33.43 -112.01 KPHX "answered 503; surface only"

  touch "$dir/probe.txt.stop"
  await_exit "$probe_pid" 100
  probe_pause_file=
  local probes slow longest
  read -r probes slow longest < <(sed -n 's/^probes \([0-9]*\) slow \([0-9]*\) longest-ms \([0-9]*\).*/\1 \2 \3/p' "$dir/probe.txt")
  sed 's/^/  probe | /' "$dir/probe.txt" | tail -n 4
  check "the window answered every probe within 100 ms (${slow:-?} of ${probes:-?} did not)" \
    test "${slow:-1}" -eq 0 -a "${probes:-0}" -gt 0
  check "the probe paused for the screenshot" grep -qE ' paused [1-9][0-9]*$' "$dir/probe.txt"
  local cpu_max ticks
  read -r cpu_max ticks < <(tr -d '\r' <"$dir/times.txt" 2>/dev/null | awk '/^stations=/ {
      for (i = 2; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] + 0 }
      if (v["cpu_us"] > m) m = v["cpu_us"]; n++
    } END { print m + 0, n + 0 }')
  figure "winds aloft: following's window thread CPU per tick at most $((cpu_max / 1000)) ms over $ticks ticks" \
    "(NIMBREL_FOLLOW_TIMES; Wine counts thread CPU in 10 ms steps); the longest probe $longest ms;" \
    "the model's calls: $(grep -c ' request ' "$model_service_log")"
  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
  report_service_stop
  model_service_stop
  follow_desktop off
  rm -f "$ini"
  echo "  screenshot: $root/build/e2e/winds-side-view.png"
}

# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Easing real weather in around the aircraft, with EaseSpeedUp 10 (a step every second of
# real time, each as far as 10 s of the rates go). The aircraft at PHNL; PHNL and PHNG (10 nm)
# first hold their own reports with the QNH 8 hPa lower and the wind 60 degrees to the left
# (written as a user would, Set from METAR). Following then eases PHNL in: the module's log
# shows a step a second, each within the rates (QNH 1 hPa a minute, direction 1 degree a
# second), the last equal to what an immediate write sets; PHTO, 188 nm away, is written at
# once. PHNG is changed by the user (Set from METAR, by keys) in the middle of its transition:
# no step follows and it keeps the user's weather. A WM_NULL probe every 200 ms, each waited
# for 100 ms, runs all along. Figures: the window's CPU per tick, steps a minute; a plot of
# PHNL's QNH and wind direction against time in build/e2e/easing-phnl.png.

# easing_report ICAO: the service's report of the station now (the METAR/SPECI word dropped).
easing_report() { follow_reports "$1" | awk -v s="$1" '$1 == s { $1 = ""; sub(/^ /, ""); print; exit }'; }

# easing_moved REPORT: the report with its QNH 8 hPa lower and its wind 60 degrees to the left
# (an altimeter in inches becomes a QNH in hectopascals).
easing_moved() {
  "$report_service_python" - "$1" <<'EOF'
import re, sys
words = sys.argv[1].split()
out = []
for w in words:
    m = re.fullmatch(r"(\d{3})(\d{2,3})(G\d{2,3})?KT", w)
    a = re.fullmatch(r"A(\d{4})", w)
    q = re.fullmatch(r"Q(\d{4})", w)
    if m:
        w = "%03d%s%sKT" % ((int(m.group(1)) - 60) % 360 or 360, m.group(2), m.group(3) or "")
    elif a:
        w = "Q%04d" % round(int(a.group(1)) / 100 * 33.8639 - 8)
    elif q:
        w = "Q%04d" % (int(q.group(1)) - 8)
    if w == "RMK":
        break
    out.append(w)
print(" ".join(out))
EOF
}

# easing_set_metar REPORT: Alt+E, M (Set from METAR...), the report typed, OK: to the station
# the report names.
easing_set_metar() {
  drive keys alt+e m + type "Set from METAR" 20 1111 "$1" + dialog "Set from METAR" 20 1113 ok
}

# easing_written ICAO: the blocks written to the station, one a line, in order.
easing_written() { received | sed -n "s/^written $1 stamp=[0-9]* block=\([0-9A-Fa-f]*\)$/\1/p"; }

# easing_fields BLOCK: "QNH DIRECTION SPEED" of the block: the QNH in hPa exactly as the block
# holds it (sixteenths: the little-endian word at byte 40), the surface wind as the lists show it.
easing_fields() {
  local qnh
  qnh=$(awk -v h="${1:80:4}" 'BEGIN {
    d = "0123456789ABCDEF"; h = toupper(h); v = 0
    n = split("3 4 1 2", o, " ")
    for (i = 1; i <= 4; i++) v = v * 16 + index(d, substr(h, o[i], 1)) - 1
    printf "%.4f", v / 16 }')
  weather_tool show --block "$1" | awk -F'\t' -v q="$qnh" '
    /^Winds\t/ { w = 1; next } w && $1 == "0" { s = $3 + 0; d = $4 + 0; w = 0 }
    END { print q, d, s }'
}

scenario_easing() {
  local dir=$work/easing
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
  {
    printf '[Settings]\r\nReportSource=http://127.0.0.1:%s/api/data/metar?ids={ids}&format=raw\r\n' "$report_service_port"
    printf 'FollowRealWeather=0\r\nFollowMinutes=30\r\nFollowRadiusNm=200\r\nIncludeWindsAloft=0\r\n'
    printf 'EaseSpeedUp=10\r\n'
  } >"$ini"
  start_standin easing --tick-ms 0 --stations "$(winepath -w "$report_corpus" 2>/dev/null)" \
    --aircraft "21.32,-157.92"
  check "the stand-in knows the hour's stations" wait_received '^stations [0-9]+ ' 10
  NIMBREL_FOLLOW_TIMES=$(winepath -w "$dir/times.txt" 2>/dev/null) start_program
  drive wait-title-has "$t_aircraft" 30 >/dev/null
  check "connected, on the aircraft's weather" has_title "$t_aircraft"

  # ---- PHNL and PHNG set by hand to their reports, moved
  local phnl_report phng_report
  phnl_report=$(easing_report PHNL)
  phng_report=$(easing_report PHNG)
  check "the service has reports of PHNL and PHNG" test -n "$phnl_report" -a -n "$phng_report"
  easing_set_metar "$(easing_moved "$phnl_report")"
  check "PHNL written as typed" wait_received '^written PHNL ' 10
  easing_set_metar "$(easing_moved "$phng_report")"
  check "PHNG written as typed" wait_received '^written PHNG ' 10
  local phnl_before
  phnl_before=$(station_block_hex PHNL)
  read -r q0 d0 s0 < <(easing_fields "$phnl_before")
  echo "  PHNL by hand: QNH $q0, wind $d0/$s0 ($(easing_moved "$phnl_report"))"
  local from
  from=$(($(received | wc -l) + 1))
  rm -f "$dir/probe.txt" "$dir/probe.txt.stop"
  wine "$driver" probe-responsive 600 200 100 "$(winepath -w "$dir/probe.txt.stop" 2>/dev/null)" 2>/dev/null |
    tr -d '\r' >"$dir/probe.txt" &
  local probe_pid=$!

  # ---- following on: PHTO at once, PHNL and PHNG in steps
  # When each of PHNL's writes comes: stamped as the log grows.
  tail -n 0 -F "$log" 2>/dev/null > >(while IFS= read -r line; do
    case $line in "written PHNL "*) date +%s.%N ;; esac
  done >"$dir/stamps-phnl.txt") &
  local stamp_pid=$!
  date +%s.%N >"$dir/toggle.txt"
  follow_toggle
  drive wait-title-has "stations set" 60 >/dev/null
  check "the cycle's title says stations are easing" title_holds "easing"
  check "PHTO (188 nm) was written at once, once" test "$(easing_written PHTO | wc -l)" -eq 1
  # PHNG's third step brings the user's edit; then until PHNL holds its report's weather (at
  # most 3 minutes: 8 hPa at 1 hPa a minute is 48 s).
  weather_tool show --metar "$phnl_report" --over-block "$phnl_before" 2>/dev/null | weather_lists_only \
    >"$dir/phnl-immediate.txt"
  local edited=0 phng_steps phng_edit_at=0 i last
  for i in $(seq 1 600); do
    phng_steps=$(easing_written PHNG | wc -l)
    if [ "$edited" -eq 0 ] && [ "$phng_steps" -ge 4 ]; then  # the user's write and three steps
      easing_set_metar "PHNG $(date -u +%d%H%M)Z 00000KT 9999 SKC 20/10 Q1030" >/dev/null
      edited=1
      phng_edit_at=$(easing_written PHNG | wc -l)
    fi
    last=$(easing_written PHNL | tail -n 1)
    [ "$edited" -eq 1 ] && [ -n "$last" ] &&
      weather_tool show --block "$last" | weather_lists_only | cmp -s - "$dir/phnl-immediate.txt" && break
    sleep 0.3
  done
  sleep 0.5
  kill "$stamp_pid" 2>/dev/null
  wait "$stamp_pid" 2>/dev/null
  awk 'NR == 1 { t0 = $1 } { printf "%.2f\n", $1 - t0 }' "$dir/stamps-phnl.txt" >"$dir/times-phnl.txt"
  # Following was turned on this long before PHNL's first step: its transition began in between.
  local toggled
  toggled=$(awk -v t="$(cat "$dir/toggle.txt")" 'NR == 1 { printf "%.2f", t - $1 }' "$dir/stamps-phnl.txt")
  local steps
  steps=$(wc -l <"$dir/times-phnl.txt")
  local phnl_blocks
  mapfile -t phnl_blocks < <(easing_written PHNL | tail -n "$steps")
  check "PHNL was eased in several steps ($steps)" test "$steps" -ge 5

  # Rates, over the easing time between two steps (10 times the real time; the first step's
  # from when following was turned on): QNH 1 hPa a minute (and the 1/16 hPa of the block's
  # field), the direction 1 degree a second (and a degree of rounding).
  local prev_q=$q0 prev_d=$d0 prev_t=${toggled:--1} faults=0 q d s t delta
  : >"$dir/phnl-steps.txt"
  for i in "${!phnl_blocks[@]}"; do
    read -r q d s < <(easing_fields "${phnl_blocks[$i]}")
    t=$(sed -n "$((i + 1))p" "$dir/times-phnl.txt")
    echo "$t $q $d $s" >>"$dir/phnl-steps.txt"
    delta=$(awk -v a="$q" -v b="$prev_q" -v c="$d" -v e="$prev_d" -v t="$t" -v p="$prev_t" 'BEGIN {
      eased = (t - p) * 10; if (eased < 10) eased = 10
      turn = c - e; if (turn < 0) turn = -turn; if (turn > 180) turn = 360 - turn
      dq = a - b; if (dq < 0) dq = -dq
      print ((dq > eased / 60 + 0.07) ? "qnh" : "") ((turn > eased + 1) ? "dir" : "") }')
    [ -n "$delta" ] && faults=$((faults + 1)) && echo "  step $((i + 1)) at $t s: $prev_q/$prev_d -> $q/$d ($delta)"
    prev_q=$q
    prev_d=$d
    prev_t=$t
  done
  check "every step of PHNL within the rates ($faults outside)" test "$faults" -eq 0
  local gaps
  gaps=$(awk 'NR > 1 { g = $1 - p; if (g < 0.7 || g > 3) n++ } { p = $1 } END { print n + 0 }' "$dir/times-phnl.txt")
  check "a step of PHNL about every second (10 s of easing's clock; $gaps gaps outside 0.7 to 3 s)" \
    test "$gaps" -le 1
  weather_tool show --block "${phnl_blocks[-1]}" | weather_lists_only >"$dir/phnl-last.txt"
  check "PHNL's last step is what an immediate write sets" diff "$dir/phnl-immediate.txt" "$dir/phnl-last.txt"
  check "the user's edit of PHNG came in its transition" test "$edited" -eq 1
  check "no step of PHNG after the user's edit ($(easing_written PHNG | wc -l) writes, the edit the $phng_edit_at.)" \
    test "$(easing_written PHNG | wc -l)" -eq "$phng_edit_at"
  read -r q d s < <(easing_fields "$(station_block_hex PHNG)")
  check "PHNG keeps the user's weather (QNH $q)" test "${q%.*}" = 1030

  touch "$dir/probe.txt.stop"
  await_exit "$probe_pid" 100
  local probes slow longest
  read -r probes slow longest < <(sed -n 's/^probes \([0-9]*\) slow \([0-9]*\) longest-ms \([0-9]*\).*/\1 \2 \3/p' "$dir/probe.txt")
  check "the window answered every probe within 100 ms (${slow:-?} of ${probes:-?} did not)" \
    test "${slow:-1}" -eq 0 -a "${probes:-0}" -gt 0
  local cpu_max ticks steps_all seconds
  read -r cpu_max ticks steps_all < <(tr -d '\r' <"$dir/times.txt" 2>/dev/null | awk '/^stations=/ {
      for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] + 0 }
      if (v["cpu_us"] > m) m = v["cpu_us"]; n++; st += v["steps"]
    } END { print m + 0, n + 0, st + 0 }')
  seconds=$(tail -n 1 "$dir/times-phnl.txt")
  figure "easing: the window thread's CPU per tick at most $((cpu_max / 1000)) ms over $ticks ticks" \
    "(Wine counts thread CPU in 10 ms steps); $steps_all steps in $seconds s" \
    "($(awk -v n="$steps_all" -v s="$seconds" 'BEGIN { printf "%.0f", (s > 0) ? n * 60 / s : 0 }') a minute);" \
    "the longest probe $longest ms"
  easing_plot "$dir/phnl-steps.txt" "$root/build/e2e/easing-phnl.png"
  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
  report_service_stop
  rm -f "$ini"
}

# easing_plot STEPS PNG: PHNL's QNH and wind direction against time (ImageMagick; no check).
# The direction is drawn unwrapped, so that a turn across north stays one line.
easing_plot() {
  [ -s "$1" ] || return 0
  mkdir -p "$(dirname "$2")"
  local lines
  lines=$(awk 'NR == 1 { t0 = $1; u = $3 } NR > 1 { s = $3 - p; if (s > 180) s -= 360; if (s < -180) s += 360; u += s }
    { t[NR] = $1 - t0; q[NR] = $2; d[NR] = u; p = $3 }
    END {
      tmax = t[NR] > 0 ? t[NR] : 1; qmin = qmax = q[1]; dmin = dmax = d[1]
      for (i = 1; i <= NR; i++) {
        if (q[i] < qmin) qmin = q[i]; if (q[i] > qmax) qmax = q[i]
        if (d[i] < dmin) dmin = d[i]; if (d[i] > dmax) dmax = d[i]
      }
      if (qmax == qmin) qmax = qmin + 1; if (dmax == dmin) dmax = dmin + 1
      printf "stroke blue fill none polyline"
      for (i = 1; i <= NR; i++) printf " %.0f,%.0f", 60 + t[i] / tmax * 540, 190 - (q[i] - qmin) / (qmax - qmin) * 130
      printf "\nstroke red fill none polyline"
      for (i = 1; i <= NR; i++) printf " %.0f,%.0f", 60 + t[i] / tmax * 540, 370 - (d[i] - dmin) / (dmax - dmin) * 130
      printf "\n%.1f %.1f %.0f %.0f %.0f\n", qmin, qmax, (dmin + 360) % 360, (dmax + 360) % 360, tmax
    }' "$1")
  local qmin qmax dmin dmax tmax
  read -r qmin qmax dmin dmax tmax < <(sed -n 3p <<<"$lines")
  convert -size 640x400 xc:white -font DejaVu-Sans -pointsize 13 -fill black \
    -annotate +10+22 "PHNL eased in (EaseSpeedUp 10): QNH and surface wind direction against real time" \
    -fill blue -annotate +10+60 "$qmax" -annotate +10+190 "$qmin hPa" \
    -fill red -annotate +10+240 "$dmax" -annotate +10+370 "$dmin deg" \
    -fill black -annotate +60+392 "0 s" -annotate +570+392 "$tmax s" \
    -draw "$(sed -n 1p <<<"$lines")" -draw "$(sed -n 2p <<<"$lines")" "$2" 2>/dev/null || true
}

# A scenario of tests/e2e/scenarios.sh (sourced by it).
# The weather changes every second for NIMBREL_SOAK_SECONDS: every refresh rebuilds the
# lists. Resident memory must stay flat.
scenario_soak() {
  local seconds=${NIMBREL_SOAK_SECONDS:-120}
  start_standin soak --tick-ms 1000
  start_program
  drive wait-title "$t_aircraft" 30 + wait-rows Temperature 2 10
  check "connected for the soak" has_title "$t_aircraft"
  # What the first rebuilds allocate and keep is not growth.
  sleep 10
  local rss_start rss_end rss low high b0 b1 deadline
  rss_start=$(vm_rss_kb)
  low=$rss_start
  high=$rss_start
  b0=$(count_received '^batch ')
  deadline=$((SECONDS + seconds))
  local winds=()
  while [ "$SECONDS" -lt "$deadline" ]; do
    sleep 5
    rss=$(vm_rss_kb)
    [ -n "$rss" ] || break
    [ "$rss" -lt "$low" ] && low=$rss
    [ "$rss" -gt "$high" ] && high=$rss
    winds+=("$(wine "$driver" rows Winds 2>/dev/null | tr -d '\r' | grep -m1 '^row 0 ')")
  done
  local distinct
  distinct=$(printf '%s\n' "${winds[@]}" | sort -u | grep -c .)
  check "the weather changed during the soak ($distinct different surface winds in ${#winds[@]} readings)" \
    test "$distinct" -gt 1
  rss_end=$(vm_rss_kb)
  b1=$(count_received '^batch ')
  check "the process is alive after the soak" kill -0 "$program"
  check "resident memory flat: $(mb "$rss_start") at start, $(mb "${rss_end:-0}") at end (at most 1 MB more)" \
    test -n "$rss_end" -a "$((${rss_end:-0} - rss_start))" -le 1024
  figure "soak of $seconds s, weather changing every second, $((b1 - b0)) batches: resident memory at start $(mb "$rss_start"), at end $(mb "$rss_end") (lowest $(mb "$low"), highest $(mb "$high"))"
  stop_program close
  check "exit code 0 after the soak (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

# A scenario of tests/e2e/scenarios.sh (sourced by it).
# The weather changes four times a second and the user chooses File > Refresh three times a
# second besides the refresh each second, for NIMBREL_SOAK_REFRESHES refreshes (150): every
# refresh rebuilds the lists. Resident memory must stay flat.
scenario_soak() {
  local refreshes=${NIMBREL_SOAK_REFRESHES:-150}
  start_standin soak --tick-ms 250
  start_program
  drive wait-title "$t_aircraft" 30 + wait-rows Temperature 2 10
  check "connected for the soak" has_title "$t_aircraft"
  local stop_file=$work/soak.stop
  rm -f "$stop_file"
  wine "$driver" press-every 300 600 "$(winepath -w "$stop_file" 2>/dev/null)" alt+f r >/dev/null 2>&1 &
  local presser=$!
  # What the first rebuilds allocate and keep is not growth.
  sleep 10
  local rss_start rss_end rss low high b0 b1 started deadline
  rss_start=$(vm_rss_kb)
  low=$rss_start
  high=$rss_start
  b0=$(count_received '^batch ')
  started=$SECONDS
  deadline=$((SECONDS + 300))
  local winds=()
  while [ "$SECONDS" -lt "$deadline" ] && [ $(($(count_received '^batch ') - b0)) -lt "$refreshes" ]; do
    sleep 2
    rss=$(vm_rss_kb)
    [ -n "$rss" ] || break
    [ "$rss" -lt "$low" ] && low=$rss
    [ "$rss" -gt "$high" ] && high=$rss
    winds+=("$(wine "$driver" rows Winds 2>/dev/null | tr -d '\r' | grep -m1 '^row 0 ')")
  done
  local seconds=$((SECONDS - started))
  touch "$stop_file"
  wait "$presser"
  local distinct
  distinct=$(printf '%s\n' "${winds[@]}" | sort -u | grep -c .)
  check "the weather changed during the soak ($distinct different surface winds in ${#winds[@]} readings)" \
    test "$distinct" -gt 1
  rss_end=$(vm_rss_kb)
  b1=$(count_received '^batch ')
  check "at least $refreshes refreshes during the soak (got $((b1 - b0)) in $seconds s)" \
    test $((b1 - b0)) -ge "$refreshes"
  check "the process is alive after the soak" kill -0 "$program"
  check "resident memory flat: $(mb "$rss_start") at start, $(mb "${rss_end:-0}") at end (at most 1 MB more)" \
    test -n "$rss_end" -a "$((${rss_end:-0} - rss_start))" -le 1024
  figure "soak of $((b1 - b0)) batches in $seconds s, weather changing four times a second: resident memory at start $(mb "$rss_start"), at end $(mb "$rss_end") (lowest $(mb "$low"), highest $(mb "$high"))"
  stop_program close
  check "exit code 0 after the soak (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

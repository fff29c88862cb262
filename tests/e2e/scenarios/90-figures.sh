# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Figures, printed and not asserted.
scenario_figures() {
  start_standin figures --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30 + wait-rows Temperature 2 10
  check "connected for the figures" has_title "$t_aircraft"
  measure "unchanged stamp (target at most 1 ms)" 12
  drive control 10 100
  drive sleep 1000
  measure "changing stamp" 12
  drive control 10 0
  local pid
  pid=$(program_unix_pid "$program")
  local peak baseline_pid baseline
  peak=$(awk '/^VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$pid/status")
  # Wine's own share: the same figure for a window holding one empty list.
  wine "$driver" empty-window 4000 >/dev/null 2>&1 &
  baseline_pid=$!
  sleep 3
  baseline=$(awk '/^VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$(unix_pid_of "$driver" "$baseline_pid")/status" 2>/dev/null)
  wait "$baseline_pid" 2>/dev/null
  figure "peak working set: $peak (VmHWM; target under 16 MB); an empty window program under Wine: ${baseline:-unknown}"
  figure "size of nimbrel.exe: $(stat -c %s "$exe") bytes (target under 1 MB)"
  stop_program close
  check "exit code 0 after the figures (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Exit with code 0; the placement restored at the next start.
scenario_exit() {
  start_program
  drive wait-title "$t_not_connected" 30 + move 40 30 820 530
  check "window moved" has '^rect 40 30 820 530$'
  stop_program exit
  check "Exit: code 0 (got $exit_code)" test "$exit_code" -eq 0
  local ini
  ini=$(settings_file)
  check "the placement stored" grep -qx 'MainWindow=\[40,30,820,530\]' <(tr -d '\r' <"$ini" 2>/dev/null)
  start_program
  drive wait-title "$t_not_connected" 30 + sleep 500 + rect
  check "the placement restored at the next start" has '^rect 40 30 820 530$'
  drive lists
  check "the lists laid out over the restored size" has '^list at 0,0 '
  stop_program exit
  check "Exit again: code 0 (got $exit_code)" test "$exit_code" -eq 0
}

# A scenario of tests/e2e/scenarios.sh (sourced by it).
# A layer dialog whose loop ends without its OK (a WM_QUIT reaching it, a WM_DESTROY of
# the main window): the program ends, and the module receives no write-back.
scenario_edit_without_ok() {
  start_standin edit-without-ok --aircraft-global --tick-ms 0
  local cases=(
    "post-quit|Temperature|0|enter|Edit Temperature Layer"
    "post-quit|Winds|0|insert|Insert Wind Layer"
    "post-destroy|Cloud|0|enter|Edit Cloud Layer"
    "post-destroy|Pressure|0|enter|Edit Pressure (QNH) Settings"
  ) entry how list row key caption i written
  for entry in "${cases[@]}"; do
    IFS='|' read -r how list row key caption <<<"$entry"
    written=$(count_received '^write offset=0xC80[08] ')
    start_program
    drive wait-title "$t_aircraft_global" 30 + wait-rows "$list" 1 10 + key "$list" "$row" "$key" \
      + wait-dialog "$caption" 20 + sleep 300 + "$how" + wait-gone 20
    check "$caption, $how: the dialog was open" has '^dialog \[.*\] open$'
    check "$caption, $how: the program ended" has '^main window gone$'
    await_exit "$program" 100
    exit_code=$ended_code
    program=
    check "$caption, $how: exit code 0 (got $exit_code)" test "$exit_code" -eq 0
    check "$caption, $how: no write-back reached the module" \
      test "$(count_received '^write offset=0xC80[08] ')" -eq "$written"
  done
  stop_standin
}

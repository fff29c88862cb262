# A scenario of tests/e2e/scenarios.sh (sourced by it).
# An edit left open while the simulator restarts: the program drops the link and opens it
# to the new window meanwhile; the OK then writes nothing, and the next refresh shows the
# new simulator's weather.
scenario_edit_across_restart() {
  start_standin edit-across-restart --aircraft-global --tick-ms 0
  start_program
  drive wait-title "$t_aircraft_global" 30 + wait-rows Temperature 3 10
  local rows
  rows=$(sed -n 's/^rows Temperature //p' <<<"$out")
  drive key Temperature 0 delete + confirm yes 20 + wait-count Temperature $((rows - 1)) 10
  check "the old simulator holds one temperature layer fewer" has "^rows Temperature $((rows - 1))$"

  # The new simulator starts with the weather of the start again (control 8), in a new
  # window (control 4); the ticks inside the dialog's loop reconnect to it.
  drive key Temperature 0 enter + wait-dialog "Edit Temperature Layer" 20 + control 8 0 + control 4 0 \
    + sleep 5000 + dialog "Edit Temperature Layer" 5 1022=30 ok
  check "the dialog stayed open across the restart and was confirmed" has '^dialog closed by ok$'
  check "the simulator restarted meanwhile" test "$(count_received '^window ')" -ge 2
  check "the new simulator's window received no write-back" write_back_after_restart_none
  drive wait-count Temperature "$rows" 15
  check "the next refresh shows the new simulator's layers" has "^rows Temperature $rows$"
  drive title
  check "still showing the global weather at the aircraft" title_now "$t_aircraft_global"
  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

# No body or write-back command logged after the stand-in's second window opened.
write_back_after_restart_none() {
  received | awk '/^window /{n++} n >= 2 && /^write offset=0xC80[08] /{found=1} END{exit found}'
}

# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Right after the Station dialog chose a source, the lists still show the old block:
# no key changes the weather until the refresh that reads the new source.
scenario_edit_after_source() {
  start_standin edit-after-source --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30 + wait-rows Temperature 2 10
  check "connected: the aircraft's own weather, which names its station" has_title "$t_aircraft"
  # Without the periodic refresh the next one comes 2 s after a dialog has closed.
  drive command 105 + sleep 500
  local written
  written=$(count_received '^write offset=0xC80[08] ')

  drive key Station 0 enter + dialog "$station_caption" 20 1043=EGLL ok + key Temperature 0 enter \
    + dialog "Edit Temperature Layer" 1 1022=40 ok
  check "EGLL chosen, not read yet: Enter in the Temperature list opens nothing" \
    has '^no dialog \[Edit Temperature Layer\]$'
  drive sleep 500
  check "... and nothing is written" test "$(count_received '^write offset=0xC80[08] ')" -eq "$written"
  drive wait-title "$(t_station EGLL)" 10 + key Temperature 0 enter + dialog "Edit Temperature Layer" 20 cancel
  check "EGLL shown: Enter opens the Temperature dialog" has '^dialog closed by cancel$'

  # From no weather (an identifier the module does not know), the global weather chosen.
  drive key Station 0 enter + dialog "$station_caption" 20 1043=ZZZZ ok + wait-title "$t_no_weather" 10
  check "an unknown station: no weather shown" has_title "$t_no_weather"
  drive key Station 0 enter + dialog "$station_caption" 20 1043=GLOB ok + key Temperature 0 insert \
    + dialog "Insert Temperature Layer" 1 1021=1000 1022=9 ok
  check "GLOB chosen, not read yet: Insert opens nothing" has '^no dialog \[Insert Temperature Layer\]$'
  drive sleep 500
  check "... and nothing is written" test "$(count_received '^write offset=0xC80[08] ')" -eq "$written"
  drive wait-title "$t_global" 10 + key Temperature 0 insert + dialog "Insert Temperature Layer" 20 cancel
  check "the global weather shown: Insert opens its dialog" has '^dialog closed by cancel$'
  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

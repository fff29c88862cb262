# A scenario of tests/e2e/scenarios.sh (sourced by it).
# The road of one edit, in the aircraft's global weather and in the Station mode.
scenario_edit() {
  start_standin edit --aircraft-global --tick-ms 0
  start_program
  drive wait-title "$t_aircraft_global" 30 + wait-rows Temperature 2 10
  check "connected at the aircraft with the global weather in force" has_title "$t_aircraft_global"
  check "connected: the Temperature list holds layers" has '^rows Temperature'

  # Temperature, row 0: Day becomes 21 C; the altitude comes prefilled and locked.
  local shot=
  if command -v import >/dev/null; then
    ( sleep 1.5; import -window root "$work/temperature-dialog.png" 2>/dev/null ) &
    shot=$!
  fi
  drive key Temperature 0 enter + dialog "Edit Temperature Layer" 20 1021 1022=21 hold=2500 ok
  [ -n "$shot" ] && wait "$shot"
  check "Temperature dialog opened by Enter" has '^dialog \[Edit Temperature Layer\]$'
  check "altitude prefilled and locked" has '^field 1021 \[[0-9]+ft\] locked$|^field 1021 \[[0-9]+\] locked$'
  check "Temperature dialog confirmed" has '^dialog closed by ok$'
  check "module received the 1016-byte body, then the write-back command 1" wait_received '^write offset=0xC800 size=2 data=0100$' 5
  check "... in this order" body_then_command
  drive wait-cell Temperature 0 2 "21C*" 10
  check "the refreshed row shows the new day temperature" has '^cell Temperature 0 2 \[21C'
  drive key Temperature 0 enter + dialog "Edit Temperature Layer" 20 1022 cancel
  check "the module kept the new day temperature" has '^field 1022 \[21C\]$'
  drive focus
  check "the Temperature list has the focus again after the dialog" has '^focus list \[Temperature\]$'

  # Station mode: EGLL, then the road of one edit there.
  drive key Station 0 enter + dialog "$station_caption" 20 1043=EGLL ok + wait-title "$(t_station EGLL)" 10
  check "Station dialog opened by Enter and confirmed" has '^dialog closed by ok$'
  check "title names the station" has_title "$(t_station EGLL)"
  check "module received the station request for EGLL" \
    wait_received '^write offset=0xCC04 size=28 data=0+45474C4C0+$' 5
  check "and the runway request for EGLL" wait_received '^write offset=0xD000 size=8 data=0000000045474C4C$' 5
  drive key Station 0 enter + dialog "$station_caption" 20 1043 cancel
  check "Station field prefilled with the whole identifier" has '^field 1043 \[EGLL\]$'

  local bodies_before
  bodies_before=$(count_received '^write offset=0xC808 size=1016 ')
  drive wait-rows Temperature 2 10 + key Temperature 1 enter + dialog "Edit Temperature Layer" 20 1022=-3 1020=-9 ok
  check "station Temperature dialog confirmed" has '^dialog closed by ok$'
  check "module received one more body" \
    test "$(count_received '^write offset=0xC808 size=1016 ')" -gt "$bodies_before"
  check "... naming EGLL" wait_received '^write offset=0xC808 size=1016 data=45474C4C' 5
  check "... then the write-back command 1" body_then_command
  drive wait-cell Temperature 1 2 "-3C*" 10 + wait-cell Temperature 1 4 "-9C*" 10
  check "the refreshed row shows the new Day and Dew" has '^cell Temperature 1 4 \[-9C'
  drive title
  check "still showing EGLL" title_now "$(t_station EGLL)"
  stop_program close
  check "exit code 0 after the edits (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

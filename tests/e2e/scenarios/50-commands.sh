# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Clear All and Global.
scenario_commands() {
  start_standin commands --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30 + wait-rows Cloud 2 10
  check "the aircraft's own weather with clouds" has '^rows Cloud'
  drive command 40015 + wait-title "$t_aircraft_global" 10
  check "Global: the global weather in force at the aircraft" has_title "$t_aircraft_global"
  check "Global: the command 5, then 4, received" \
    bash -c "tr -d '\r' <'$log' | grep -A2 -x 'write offset=0xC800 size=2 data=0500' | grep -qx 'write offset=0xC800 size=2 data=0400'"
  drive key Station 0 enter + dialog "$station_caption" 20 1043=EGLL ok + wait-title "$(t_station EGLL)" 10 \
    + wait-rows Cloud 2 10
  check "a station before Clear All has clouds" has '^rows Cloud [2-9]'
  drive command 40007 + wait-count Cloud 1 10 + title
  check "Clear All: the command 3, then 4, received" \
    bash -c "tr -d '\r' <'$log' | grep -A2 -x 'write offset=0xC800 size=2 data=0300' | grep -qx 'write offset=0xC800 size=2 data=0400'"
  check "Clear All: the station's clouds are gone" has '^rows Cloud 1$'
  check "Clear All: the station still shown" title_now "$(t_station EGLL)"
  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

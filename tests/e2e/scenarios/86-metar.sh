# A scenario of tests/e2e/scenarios.sh (sourced by it).
# METAR both ways in the window: Set from METAR on the aircraft source and on a station the
# report names, Undo of it, Copy as METAR, a bad report, a station the module does not know.
scenario_metar() {
  local bodies qnh
  start_standin metar --aircraft-global --tick-ms 0
  start_program
  drive wait-title "$t_aircraft_global" 30 + wait-rows Temperature 2 10

  # Into the weather shown: the aircraft, with the global weather in force there.
  bodies=$(count_received '^write offset=0xC808 size=1016 ')
  drive command 40106 + click "Set from METAR" 20 1114 \
    + type "Set from METAR" 20 1111 "KSEA 151053Z 16012KT 4000 -RA BKN008 OVC020 12/10 Q1002" \
    + dialog "Set from METAR" 20 1112 ok
  check "Set from METAR: the report read without warnings" has '^field 1112 \[No warnings\.\]$'
  check "written to the aircraft's source, the global weather" \
    wait_received '^write offset=0xC808 size=1016 data=474C4F42' 10
  check "... one body" test "$(count_received '^write offset=0xC808 size=1016 ')" -eq $((bodies + 1))
  check "... then the write-back command 1" body_then_command
  drive wait-cell Pressure 0 1 "1002.0mb*" 10 + wait-count Cloud 3 10 + wait-cell Winds 0 2 "12kn" 10 \
    + wait-cell Winds 0 3 "160T" 10 + wait-cell Cloud 0 4 "6/8" 10 + wait-cell Cloud 1 4 "8/8" 10 \
    + wait-cell Temperature 0 2 "12C*" 10 + wait-cell Cloud 0 8 "Rain" 10
  check "the lists show the report's QNH, wind, clouds, rain and temperature" has '^cell Cloud 0 8 \[Rain\]$'

  # The station the report names, while another source is shown: asked for, then written.
  drive key Station 0 enter + dialog "$station_caption" 20 1043=EGLL ok + wait-title "$(t_station EGLL)" 10 \
    + wait-rows Pressure 1 10 + rows Pressure
  qnh=$(sed -n 's/^row 0 \[[^|]*|\([^|]*\)|.*/\1/p' <<<"$out")
  drive key Station 0 enter + dialog "$station_caption" 20 1043= ok + wait-title "$t_aircraft_global" 10
  bodies=$(count_received '^write offset=0xC808 size=1016 ')
  drive command 40106 + type "Set from METAR" 20 1111 "EGLL 151050Z 24008KT 9999 FEW030 SCT045 18/09 Q1019" \
    + dialog "Set from METAR" 20 1113 ok + wait-title "$(t_station EGLL)" 10 + wait-cell Pressure 0 1 "1019.0mb*" 10 + wait-count Cloud 3 10
  check "the report's station is offered" has '^field 1113 \[To the station the report names: EGLL\]$'
  check "the window shows the report's station" has_title "$(t_station EGLL)"
  check "the body written names EGLL" wait_received '^write offset=0xC808 size=1016 data=45474C4C' 10
  check "... one body" test "$(count_received '^write offset=0xC808 size=1016 ')" -eq $((bodies + 1))
  check "the lists show the report's QNH and two cloud layers" has '^rows Cloud 3$'
  drive command 40103 + wait-cell Pressure 0 1 "$qnh" 10
  check "Undo: EGLL's QNH as before ($qnh)" grep -qxF "cell Pressure 0 1 [$qnh]" <<<"$out"
  check "... through one more body" test "$(count_received '^write offset=0xC808 size=1016 ')" -eq $((bodies + 2))

  # Copy as METAR: the shown weather as a report on the clipboard.
  drive command 40105 + sleep 500 + clipboard
  check "Copy as METAR: a report of EGLL on the clipboard" \
    has '^clipboard \[EGLL [0-9]{6}Z [0-9V]{3}[0-9]{2,3}(G[0-9]+)?KT .* M?[0-9]{2}/M?[0-9]{2} Q[0-9]{4}\]$'

  # A bad report: its warnings before OK, and OK cannot be pressed when nothing is read.
  drive command 40106 + type "Set from METAR" 20 1111 "EGLL 151050Z 24008KT 9999 FEW02 XX/XX Q1019" \
    + dialog "Set from METAR" 20 1112 cancel
  check "a bad report shows its warnings" has 'FEW02: unreadable group$'
  check "... each of them" has '^XX/XX: unreadable group'
  drive command 40106 + type "Set from METAR" 20 1111 "HELLO WORLD" + dialog "Set from METAR" 20 1112 cancel
  check "text that is no report says so" has '^field 1112 \[Not a report'

  # A station the module does not know: told, and no write-back.
  bodies=$(count_received '^write offset=0xC808 size=1016 ')
  drive command 40106 + type "Set from METAR" 20 1111 "ZZZQ 151050Z 24008KT 9999 FEW030 18/09 Q1019" \
    + dialog "Set from METAR" 20 ok \
    + error-box 20 + error-box-ok 5
  check "an unknown station is told" has '^error box \[Error: the simulator has no weather for the station ZZZQ'
  check "... and nothing written" test "$(count_received '^write offset=0xC808 size=1016 ')" -eq "$bodies"
  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

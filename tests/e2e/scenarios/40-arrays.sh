# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Insert, delete with confirmation, full arrays; in the global weather.
scenario_arrays() {
  start_standin arrays --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30
  drive key Station 0 enter + dialog "$station_caption" 20 1043=GLOB ok + wait-title "$t_global" 10 \
    + wait-rows Temperature 2 10
  check "the global weather shown" has_title "$t_global"
  local rows
  rows=$(sed -n 's/^rows Temperature //p' <<<"$out")

  # Insert with the closing row selected appends a layer.
  drive key Temperature -1 insert + dialog "Insert Temperature Layer" 20 1021=45000 1022=-60 1018=1 1020=-70 ok \
    + wait-count Temperature $((rows + 1)) 10 + rows Temperature
  check "Insert on the closing row opened \"Insert Temperature Layer\"" has '^dialog \[Insert Temperature Layer\]$'
  check "the altitude is free on Insert" has '^field 1021 \[\]$'
  check "one more row" has "^rows Temperature $((rows + 1))$"
  check "the new layer is the last one" has "^row $((rows - 1)) \[ *$((rows - 1)) \|4500[0-9]ft\|-60C"

  # Delete: No keeps the layer, Yes removes it; the closing row and the Pressure list ask nothing.
  local bodies
  bodies=$(count_received '^write offset=0xC808 size=1016 ')
  drive key Temperature 0 delete + confirm no 20 + sleep 1500 + wait-count Temperature $((rows + 1)) 5
  check "Delete asks \"Delete selected entry?\"" has '^box \[Confirm delete!\] text \[Delete selected entry\?\]$'
  check "answer No: the layer stays" has "^rows Temperature $((rows + 1))$"
  check "answer No: nothing written" test "$(count_received '^write offset=0xC808 size=1016 ')" -eq "$bodies"
  drive key Temperature 0 delete + confirm yes 20 + wait-count Temperature "$rows" 10
  check "answer Yes: one row fewer" has "^rows Temperature $rows$"
  check "answer Yes: the block written back" \
    test "$(count_received '^write offset=0xC808 size=1016 ')" -gt "$bodies"
  drive key Temperature -1 delete + no-box "Confirm delete!" 1500
  check "Delete on the closing row asks nothing" has '^no window '
  drive key Pressure 0 delete + no-box "Confirm delete!" 1500
  check "Delete in the Pressure list asks nothing" has '^no window '
  drive key Station 0 insert + no-box "Insert Station (blank=User, GLOB=Global)" 1000
  check "Insert in the Station list opens nothing" has '^no window '

  # Full array: the Visibility list takes 12 upper layers; one more adds nothing but is written.
  drive wait-rows Visibility 2 5
  local vis
  vis=$(sed -n 's/^rows Visibility //p' <<<"$out")
  local i
  for ((i = vis; i < 14; i++)); do
    drive key Visibility -1 insert + dialog "Insert Visibility Layer" 20 1016=$((20000 + i * 1000)) \
      1018=$((20500 + i * 1000)) 1017=10 ok + command 102 + wait-count Visibility $((i + 1)) 10
    has "^rows Visibility $((i + 1))$" || break
  done
  check "the Visibility list fills to 12 upper layers (14 rows)" has '^rows Visibility 14$'
  bodies=$(count_received '^write offset=0xC808 size=1016 ')
  drive key Visibility -1 insert + dialog "Insert Visibility Layer" 20 1016=40000 1018=40500 1017=5 ok \
    + sleep 1500 + wait-count Visibility 14 5
  check "an insertion into the full array adds nothing" has '^rows Visibility 14$'
  check "... (one more body)" test "$(count_received '^write offset=0xC808 size=1016 ')" -gt "$bodies"
  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

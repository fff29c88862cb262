# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Start without a simulator; then the simulator appears.
scenario_start() {
  local a
  a=$(appdata)
  [ -n "$a" ] && rm -rf "$a/Nimbrel"
  start_program
  drive wait-title "$t_not_connected" 30
  check "without a simulator the title reads \"$t_not_connected\"" has_title "$t_not_connected"
  drive lists
  check "six lists" has '^lists 6$'
  check "each list holds one row, numbered 0" test "$(grep -c 'rows 1 first \[  0 \]$' <<<"$out")" -eq 6
  local expected_headers=(
    'Visibility:80 From:85 To:85 Range:122 '
    'Pressure:80 QNH:180 Drift:100 '
    'Temperature:80 Alt:70 Day:80 Var:80 Dew:80 '
    'Station:80 ICAO:55 Latitude:86 Longitude:86 Altitude:55 Dep Rwys:64 Arr Rwys:64 '
    'Cloud:80 From:95 To:95 Dev:70 Cover:60 Type:50 Turb:50 Ice:50 Precip:80 PrRate:80 PrBase:75 TopShape:95 '
    'Winds:80 To:60 Speed:60 Dir:55 Gust:55 Turb:40 Shear:40 Var:40 Gap:60 '
  )
  local headers
  for headers in "${expected_headers[@]}"; do
    check "columns ${headers%%:*}" grep -qF "columns $headers" <<<"$out"
  done
  drive focus
  check "the Pressure list has the keyboard focus" has '^focus list \[Pressure\]$'
  drive key Station 0 enter + no-box "$station_caption" 1500
  check "a key while not connected opens no dialog" has '^no window '
  command -v import >/dev/null && import -window root "$work/not-connected.png" 2>/dev/null

  # The simulator appears: the driver watches for its window and then for the title.
  wine "$driver" connect-time "$t_aircraft" 30 >"$work/connect-time.txt" 2>/dev/null &
  local watcher=$!
  sleep 0.5
  start_standin start --tick-ms 0
  wait "$watcher"
  out=$(tr -d '\r' <"$work/connect-time.txt")
  sed 's/^/  | /' <<<"$out"
  check "the simulator appears: \"$t_aircraft\" in the title" title_now "$t_aircraft"
  local ms
  ms=$(sed -n 's/^connect-ms //p' <<<"$out")
  figure "connected title after the simulator appeared: ${ms:-?} ms (target: within one timer period, 1000 ms)"
  drive wait-rows Temperature 2 10
  check "the Temperature list holds layers and its closing row" has '^rows Temperature [0-9]+$'
  drive rows Station
  check "the Station row names the aircraft's station KSEA" has '^row 0 \[  0 \|KSEA\|'
  # The aircraft's own weather is not editable: Enter in a weather list does nothing.
  drive key Temperature 0 enter + no-box "Edit Temperature Layer" 1500
  check "Enter in the Temperature list at the aircraft's own weather opens no dialog" has '^no window '

  stop_program close
  check "exit code 0 after WM_CLOSE (got $exit_code)" test "$exit_code" -eq 0
  local ini
  ini=$(settings_file)
  [ -f "$ini" ] && tr -d '\r' <"$ini"
  # The default size: 905 x 594, wider by the side view's 300 pixels while it is shown.
  check "placement stored" grep -qE '^MainWindow=\[-?[0-9]+,-?[0-9]+,1205,594\]' <(tr -d '\r' <"$ini" 2>/dev/null)
  stop_standin
}

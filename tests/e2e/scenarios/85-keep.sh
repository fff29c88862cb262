# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Weather you can keep: Save Weather As, Open Weather (menu, drop, command line), Undo and
# Redo, and a bad file; at the station EGLL.
scenario_keep() {
  local dir windir saved day bodies writes
  dir=$work/keep
  rm -rf "$dir"
  mkdir -p "$dir"
  windir=$(winepath -w "$dir" 2>/dev/null)
  saved="$windir\\fog-egll.nwx"
  start_standin keep --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30
  drive key Station 0 enter + dialog "$station_caption" 20 1043=EGLL ok + wait-title "$(t_station EGLL)" 10 \
    + wait-rows Temperature 2 10
  check "the station EGLL shown" has_title "$(t_station EGLL)"

  # Save: the block shown, as a file of the station EGLL.
  drive command 40102 + file-dialog "Save Weather As" 20 "$saved" + sleep 500
  check "Save Weather As wrote the file" test -s "$dir/fog-egll.nwx"
  check "... a weather file of the station EGLL" grep -qx 'icao = "EGLL"' "$dir/fog-egll.nwx"
  day=$(sed -n 's/^layer alt=[0-9]* *day=\(-\{0,1\}[0-9]*\) .*/\1/p' "$dir/fog-egll.nwx" | head -n 1)
  check "the file holds the first temperature layer (day $day C)" test -n "$day"

  # Change a layer, then open the file again: the saved body goes back to EGLL.
  drive key Temperature 0 enter + dialog "Edit Temperature Layer" 20 1022=33 ok + wait-cell Temperature 0 2 "33C*" 10
  check "the day temperature changed to 33 C" has '^cell Temperature 0 2 \[33C'
  bodies=$(count_received '^write offset=0xC808 size=1016 ')
  drive command 40101 + file-dialog "Open Weather" 20 "$saved" + dialog "Replace Weather" 20 1101 1102 ok
  check "the confirmation names what changes" \
    has '^field 1101 \[Replace the weather at EGLL with the weather in fog-egll\.nwx\?\]$'
  check "... with the target prefilled from the file" has '^field 1102 \[EGLL\]$'
  check "one more body written after the confirmation" wait_received_count '^write offset=0xC808 size=1016 ' \
    $((bodies + 1)) 10
  local reserved12 head
  reserved12=$(sed -n 's/^reserved12 = hex:\([0-9a-fA-F]*\).*/\1/p' "$dir/fog-egll.nwx" | tr a-f A-F)
  head=$(received | grep '^write offset=0xC808 size=1016 ' | tail -n 1)
  check "the body names EGLL and carries the file's reserved bytes ($reserved12)" \
    grep -q "data=45474C4C$reserved12" <<<"$head"
  check "... then the write-back command 1" body_then_command
  drive wait-cell Temperature 0 2 "${day}C*" 10
  check "the list shows the saved day temperature again" has "^cell Temperature 0 2 \[${day}C"
  drive command 40102 + file-dialog "Save Weather As" 20 "$windir\\after-open.nwx" + sleep 500
  check "the module holds exactly the saved body (a new time stamp aside)" \
    diff <(grep -v '^timestamp' "$dir/fog-egll.nwx") <(grep -v '^timestamp' "$dir/after-open.nwx")

  # Undo and Redo of the opened file.
  bodies=$(count_received '^write offset=0xC808 size=1016 ')
  drive command 40103 + wait-cell Temperature 0 2 "33C*" 10
  check "Undo: the list shows the edited layer again" has '^cell Temperature 0 2 \[33C'
  check "Undo: one body written" test "$(count_received '^write offset=0xC808 size=1016 ')" -eq $((bodies + 1))
  drive command 40104 + wait-cell Temperature 0 2 "${day}C*" 10
  check "Redo: the list shows the saved layer" has "^cell Temperature 0 2 \[${day}C"
  check "Redo: one more body written" test "$(count_received '^write offset=0xC808 size=1016 ')" -eq $((bodies + 2))

  # A bad file: its message, and nothing at all sent.
  sed 's/^qnh = .*/qnh = 1013.2/' "$dir/fog-egll.nwx" >"$dir/bad.nwx"
  local line
  line=$(grep -n '^qnh = ' "$dir/bad.nwx" | cut -d: -f1)
  writes=$(count_received '^write offset=0xC8')
  drive command 40101 + file-dialog "Open Weather" 20 "$windir\\bad.nwx" + error-box 10 + error-box-ok 10
  check "a bad file is told: file, line, what was expected" \
    has "^error box \[Error: bad\.nwx:$line: qnh = 1013\.2 is not a whole number of 1/16 mb: the nearest are 1013\.1875 and 1013\.25\]"
  drive no-box "Replace Weather" 1500
  check "... no confirmation" has '^no window '
  check "... and nothing written to the module" test "$(count_received '^write offset=0xC8')" -eq "$writes"

  # A file dropped on the window opens the same way; Cancel sends nothing.
  drive drop "$saved" + dialog "Replace Weather" 20 1101 1102=GLOB cancel
  check "a dropped file asks the same confirmation" has '^dialog \[Replace Weather\]$'
  check "... naming the station and the file" \
    has '^field 1101 \[Replace the weather at EGLL with the weather in fog-egll\.nwx\?\]$'
  check "Cancel sends nothing" test "$(count_received '^write offset=0xC8')" -eq "$writes"
  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0

  # nimbrel.exe FILE: opened once connected, here applied to the global weather.
  bodies=$(count_received '^write offset=0xC808 size=1016 ')
  wine "$exe" "$saved" >/dev/null 2>&1 &
  program=$!
  drive dialog "Replace Weather" 40 1102=GLOB ok + wait-title "$t_global" 10
  check "the file named on the command line asks once connected" has '^dialog \[Replace Weather\]$'
  check "applied to GLOB: the global weather shown" has_title "$t_global"
  check "... and written with the Icao GLOB" wait_received '^write offset=0xC808 size=1016 data=474C4F42' 10
  stop_program close
  stop_standin
}

# wait_received_count REGEX N SECONDS: until the log holds at least N matching lines.
wait_received_count() {
  local i
  for i in $(seq 1 $(($3 * 10))); do
    [ "$(count_received "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# A scenario of tests/e2e/scenarios.sh (sourced by it).
# The shortcuts the menus show, pressed as real keys (Ctrl held, the letter pressed, both
# released) with a list of the main window focused: Ctrl+S saves, Ctrl+O opens and asks,
# Ctrl+Z and Ctrl+Y undo and redo an edit, each seen in the module's log and the lists.
# 85-keep clicks the same menu items; here they come as the keyboard sends them. What
# checks a shortcut's effect is done through the menus, so each shortcut fails on its own.
scenario_shortcuts() {
  local dir windir reference day bodies
  dir=$work/shortcuts
  rm -rf "$dir"
  mkdir -p "$dir"
  windir=$(winepath -w "$dir" 2>/dev/null)
  reference="$windir\\reference.nwx"
  start_standin shortcuts --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30
  drive key Station 0 enter + dialog "$station_caption" 20 1043=EGLL ok + wait-title "$(t_station EGLL)" 10 \
    + wait-rows Temperature 2 10 + rows Temperature
  check "the station EGLL shown" has_title "$(t_station EGLL)"
  day=$(sed -n 's/^row 0 \[[^|]*|[^|]*|\([^|]*\)|.*/\1/p' <<<"$out")
  drive command 40102 + file-dialog "Save Weather As" 20 "$reference" + sleep 500
  check "the weather of EGLL kept through the menu, day temperature [$day]" \
    grep -qx 'icao = "EGLL"' "$dir/reference.nwx"

  # Real keys reach the program at all: Down moves the list's focus mark one row on.
  drive mark Temperature 0 + chord Temperature down + sleep 500 + marks Temperature
  check "a key pressed reaches the focused list (Down: row 1 focused)" has '^marks Temperature focused 1 '

  # Ctrl+S: the save dialog, and the same file as the menu's.
  drive chord Temperature ctrl+s + file-dialog "Save Weather As" 10 "$windir\\ctrl-s.nwx" + sleep 500
  check "Ctrl+S opens Save Weather As" has '^file dialog closed$'
  check "... which writes the weather shown, as the menu does (a new time stamp aside)" \
    same_weather_file "$dir/reference.nwx" "$dir/ctrl-s.nwx"

  # An edit, then Ctrl+Z: the body as it was goes back to the module, which then holds
  # the weather of the first file again.
  drive key Temperature 0 enter + dialog "Edit Temperature Layer" 20 1022=33 ok + wait-cell Temperature 0 2 "33C*" 10
  check "an edit: the day temperature 33 C" has '^cell Temperature 0 2 \[33C'
  bodies=$(count_received '^write offset=0xC808 size=1016 ')
  drive chord Temperature ctrl+z + wait-cell Temperature 0 2 "$day" 10
  check "Ctrl+Z: the list shows the day temperature before the edit" grep -qxF "cell Temperature 0 2 [$day]" <<<"$out"
  check "... after one body written to the module" \
    wait_received_count '^write offset=0xC808 size=1016 data=45474C4C' $((bodies + 1)) 5
  drive command 40102 + file-dialog "Save Weather As" 20 "$windir\\undone.nwx" + sleep 500
  check "... and the module holds the weather as it was before the edit" \
    same_weather_file "$dir/reference.nwx" "$dir/undone.nwx"

  # The Edit menu's Redo, then Undo: the edit undone with a redo to come, whether or not
  # Ctrl+Z was taken; then Ctrl+Y writes the edit again.
  drive command 40104 + sleep 1000 + command 40103 + wait-cell Temperature 0 2 "$day" 10
  bodies=$(count_received '^write offset=0xC808 size=1016 ')
  drive chord Temperature ctrl+y + wait-cell Temperature 0 2 "33C*" 10
  check "Ctrl+Y: the list shows the edited 33 C again" has '^cell Temperature 0 2 \[33C'
  check "... after one more body written" \
    wait_received_count '^write offset=0xC808 size=1016 data=45474C4C' $((bodies + 1)) 5

  # Ctrl+O: the open dialog, then the confirmation; OK writes the file's weather, the
  # kept weather with a day temperature of 21 C, which the window has not shown before.
  sed '0,/^layer alt=[0-9]* *day=/s/^\(layer alt=[0-9]* *day=\)-\{0,1\}[0-9]*/\121/' "$dir/reference.nwx" >"$dir/warmer.nwx"
  bodies=$(count_received '^write offset=0xC808 size=1016 ')
  drive chord Temperature ctrl+o + file-dialog "Open Weather" 10 "$windir\\warmer.nwx" \
    + dialog "Replace Weather" 10 1101 1102 ok
  check "Ctrl+O opens Open Weather" has '^file dialog closed$'
  check "... then Replace Weather for EGLL" \
    has '^field 1101 \[Replace the weather at EGLL with the weather in warmer\.nwx\?\]$'
  check "... whose OK writes the file's body" \
    wait_received_count '^write offset=0xC808 size=1016 data=45474C4C' $((bodies + 1)) 10
  drive wait-cell Temperature 0 2 "21C*" 10
  check "... and the list shows the file's day temperature 21 C" has '^cell Temperature 0 2 \[21C'

  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

# same_weather_file A B: both files exist and hold the same weather (time stamps aside).
same_weather_file() {
  [ -s "$1" ] && [ -s "$2" ] && diff <(grep -v '^timestamp' "$1") <(grep -v '^timestamp' "$2") >/dev/null
}

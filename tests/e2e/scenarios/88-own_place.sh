# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Weather kept at one station and applied to another takes the weather only: the example
# file of LSZH (Zurich, 432 m) dropped on the window and applied to EGLL leaves EGLL its
# own identifier, latitude, longitude and elevation, in the body the module receives and
# in the Station list.
scenario_own_place() {
  local dir windir egll_row egll_place body place
  dir=$work/own_place
  rm -rf "$dir"
  mkdir -p "$dir"
  windir=$(winepath -w "$dir" 2>/dev/null)
  cp "$root/docs/examples/fog-at-a-station.nwx" "$dir/zurich.nwx"
  check "the example file is the weather of LSZH" grep -qx 'icao = "LSZH"' "$dir/zurich.nwx"
  start_standin own_place --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30
  drive key Station 0 enter + dialog "$station_caption" 20 1043=EGLL ok + wait-title "$(t_station EGLL)" 10 \
    + wait-rows Temperature 2 10 + wait-rows Station 1 10 + rows Station
  egll_row=$(station_place <<<"$out")
  check "EGLL shown, with its place [$egll_row]" grep -q '^EGLL|' <<<"$egll_row"

  # EGLL's own place as the module gives it: the body an edit writes back carries it
  # (latitude, longitude and elevation follow the identifier and four reserved bytes).
  drive key Temperature 0 enter + dialog "Edit Temperature Layer" 20 1022=25 ok + wait-cell Temperature 0 2 "25C*" 10
  wait_received '^write offset=0xC808 size=1016 data=45474C4C' 10
  egll_place=$(body_place "$(received | grep '^write offset=0xC808 size=1016 ' | tail -n 1)")
  check "an edit at EGLL writes EGLL's own place ($egll_place)" test "${#egll_place}" -eq 40

  # The LSZH file, dropped and applied to EGLL in the confirmation.
  local bodies
  bodies=$(count_received '^write offset=0xC808 size=1016 ')
  drive drop "$windir\\zurich.nwx" + dialog "Replace Weather" 20 1101 1102=EGLL ok
  check "the confirmation offers the file's station LSZH, changed to EGLL" has '^field 1102 \[LSZH\]$'
  check "one body written after the confirmation" \
    wait_received_count '^write offset=0xC808 size=1016 ' $((bodies + 1)) 10
  body=$(received | grep '^write offset=0xC808 size=1016 ' | tail -n 1)
  place=$(body_place "$body")
  check "the body names EGLL" grep -q ' data=45474C4C' <<<"$body"
  check "... with EGLL's own latitude, longitude and elevation ($place)" test "$place" = "$egll_place"

  # The Station list, once the file's weather shows (its first day temperature -3 C) and
  # a few refreshes have passed, still shows EGLL where it is.
  drive wait-cell Temperature 0 2 "-3C*" 10 + sleep 2000 + title + rows Station
  check "the file's weather shown at EGLL" has '^cell Temperature 0 2 \[-3C'
  check "... under the title of EGLL" title_now "$(t_station EGLL)"
  check "the Station list shows EGLL's own place [$(station_place <<<"$out")]" \
    test "$(station_place <<<"$out")" = "$egll_row"

  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

# station_place: from the driver's "rows Station", the first row's identifier, latitude,
# longitude and altitude.
station_place() { sed -n 's/^row 0 \[[^|]*|\([^|]*|[^|]*|[^|]*|[^|]*\)|.*/\1/p'; }
# body_place LINE: the latitude, longitude and elevation of a logged body, as hex (the
# body begins with the identifier and four reserved bytes).
body_place() {
  local data=${1##* data=}
  echo "${data:16:40}"
}

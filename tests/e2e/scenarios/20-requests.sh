# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Station, location and global requests: the title, the Station row, what the module got.
scenario_requests() {
  start_standin requests --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30
  check "connected at the aircraft" has_title "$t_aircraft"
  # station | latitude | longitude | title | Station row (regex) | request written (regex)
  local cases=(
    "EGLL|||$(t_station EGLL)|^row 0 \[  0 \|EGLL\|N51 28\.65\|W000 27\.68\|82\|27R 27L \|27L 27R \]$|^write offset=0xCC04 size=28 data=0+45474C4C0+$"
    "W55|||$(t_station W55)|^row 0 \[  0 \|W55\|N47 37\.74\|W122 20\.34\|13\| NW  SW \|NWW SEW \]$|^write offset=0xCC04 size=28 data=0+5735350+$"
    "|N47 27.50|E008 33.00|$t_location|^row 0 \[  0 \|    \|N47 2|^write offset=0xCC04 size=28 data=0+20202020"
    "GLOB|||$t_global|^row 0 \[  0 \|GLOB\||^write offset=0xCC04 size=28 data=0+474C4F420+$"
    "ZZZZ|||$t_no_weather|^row 0 \[  0 \||^write offset=0xCC04 size=28 data=0+5A5A5A5A0+$"
    "|||$t_aircraft||"
  )
  local entry station lat lon title row written
  for entry in "${cases[@]}"; do
    IFS='|' read -r station lat lon title row written <<<"$entry"
    # The row pattern itself holds bars: it is everything between title and the last field.
    row=${entry#*|*|*|*|}
    row=${row%|*}
    written=${entry##*|}
    drive key Station 0 enter + dialog "$station_caption" 20 "1043=$station" "1044=$lat" "1045=$lon" ok \
      + wait-title "$title" 10
    check "station [$station] position [$lat $lon]: title \"$title\"" has_title "$title"
    if [ -n "$row" ]; then
      drive rows Station
      check "station [$station] position [$lat $lon]: Station row" has "$row"
    fi
    if [ -n "$written" ]; then
      check "station [$station] position [$lat $lon]: request received" wait_received "$written" 5
    fi
    if [ "$station" = EGLL ]; then
      check "EGLL: the runway request received" \
        wait_received '^write offset=0xD000 size=8 data=0000000045474C4C$' 5
      command -v import >/dev/null && import -window root "$work/station.png" 2>/dev/null
    fi
  done
  # The position asked for comes back in the dialog, in the cells' format.
  drive key Station 0 enter + dialog "$station_caption" 20 1043=EGLL ok + wait-title "$(t_station EGLL)" 10
  drive key Station 0 enter + dialog "$station_caption" 20 "1044=N53 21.45" "1045=W002 04.32" ok \
    + wait-title "$t_location" 10
  drive key Station 0 enter + dialog "$station_caption" 20 1043 1044 1045 cancel
  check "the position asked for is shown again in the dialog" has '^field 1044 \[N53 21\.45\]$'
  check "... longitude in the cells' format" has '^field 1045 \[W002 4\.32\]$'
  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

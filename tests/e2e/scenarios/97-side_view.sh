# A scenario of tests/e2e/scenarios.sh (sourced by it).
# The side view beside the lists, at 96 and at 144 DPI: a weather file with every kind of
# layer opened at EGLL; a screenshot of each DPI left in the build's e2e folder and in
# build/e2e; pixels where a cloud band, a rain streak and a wind barb must be and where they
# must not be, placed by the side view's geometry for the block the window saved and the
# pane's size; a click on a cloud band selects its row in the Cloud list, a double-click
# opens its edit dialog; the real mouse resting on that band shows a tooltip with its row's
# texts, and on the sky none; Tab from the Cloud list, Down and Enter in the pane open the
# second band's dialog; the Station list's row lies above its scroll bar; the View menu's
# item hides the pane and gives the lists the whole width. Wine's DPI is set back to 96.

# The weather file: three clouds (rain with icing and turbulence, snow, a dry one), four
# visibility layers, gusty winds turning with height, temperatures crossing 0 C.
side_view_weather() {
  cat <<'EOF'
nimbrel-weather-file 1

[source]
kind = station
icao = "EGLL"

[station]
icao = "EGLL"
latitude = 51.4775
longitude = -0.461389
altitude = 25

[pressure]
qnh = 996.5
drift = -0.125

[visibility]
surface from=0      to=600   range=150
layer   from=600    to=2500  range=600
layer   from=2500   to=5000  range=2000

[temperature]
layer alt=0     day=9      var=3      dew=7
layer alt=1500  day=1      var=0      dew=-1
layer alt=4000  day=-18    var=0      dew=-20
layer alt=8000  day=-43    var=0      dew=-48

[cloud]
layer from=500   to=2500  dev=150   cover=7   type=8   turb=3   ice=2   precip=1   prrate=4   prbase=0      topshape=6
layer from=3500  to=5500  dev=150   cover=5   type=6   turb=1   ice=3   precip=2   prrate=2   prbase=2500   topshape=0
layer from=7000  to=7800  dev=100   cover=3   type=1   turb=0   ice=0   precip=0   prrate=0   prbase=0      topshape=0

[winds]
layer to=600   speed=28    dir=47332 gust=17    turb=3   shear=2   var=3641  gap=100
layer to=2500  speed=40    dir=49152 gust=0     turb=2   shear=1   var=1820  gap=150
layer to=6000  speed=65    dir=50972 gust=0     turb=1   shear=0   var=910   gap=150
layer to=8000  speed=90    dir=51883 gust=0     turb=1   shear=0   var=910   gap=0

[block]
timestamp = 1
reserved12 = hex:00000000
reserved896 = hex:000000000000000000000000
reserved1008 = hex:00000000000000000000000000000000
EOF
}

# A block with every list at its capacity, every cloud with precipitation, icing and
# turbulence: the most the picture draws.
side_view_full_weather() {
  local k
  printf 'nimbrel-weather-file 1\n\n[source]\nkind = station\nicao = "EGLL"\n\n'
  printf '[station]\nicao = "EGLL"\nlatitude = 51.4775\nlongitude = -0.461389\naltitude = 25\n\n'
  printf '[pressure]\nqnh = 1013.25\ndrift = 0\n\n[visibility]\nsurface from=0 to=1000 range=500\n'
  for k in $(seq 0 11); do printf 'layer from=%d to=%d range=%d\n' $((1000 * k)) $((2000 + 1000 * k)) $((300 + 97 * k)); done
  printf '\n[temperature]\n'
  for k in $(seq 0 23); do printf 'layer alt=%d day=%d var=0 dew=%d\n' $((500 * k)) $((15 - 3 * k)) $((8 - 3 * k)); done
  printf '\n[cloud]\n'
  for k in $(seq 0 15); do
    printf 'layer from=%d to=%d dev=50 cover=%d type=%d turb=%d ice=%d precip=%d prrate=%d prbase=0 topshape=%d\n' \
      $((900 + 600 * k)) $((1500 + 600 * k)) $((1 + k % 8)) $((k % 11)) $((1 + k % 4)) $((1 + (k + 1) % 4)) \
      $((1 + k % 2)) $((1 + k % 5)) $((k % 11))
  done
  printf '\n[winds]\n'
  for k in $(seq 0 23); do
    printf 'layer to=%d speed=%d dir=%d gust=%d turb=1 shear=0 var=1820 gap=30\n' $((600 * (k + 1))) $((5 + 4 * k)) \
      $((2731 * k)) $((k % 3 * 5))
  done
  printf '\n[block]\ntimestamp = 1\nreserved12 = hex:00000000\nreserved896 = hex:000000000000000000000000\n'
  printf 'reserved1008 = hex:00000000000000000000000000000000\n'
}

# count_pixels SHOT LEFT TOP RIGHT BOTTOM CONDITION: pixels of the screenshot in the
# rectangle (right and bottom outside it) whose r, g and b (0 to 255) meet the awk CONDITION.
# ImageMagick's text lines read "x,y: (r,g,b)  #RRGGBB  srgb(r,g,b)".
count_pixels() {
  local width=$(($4 - $2)) height=$(($5 - $3))
  if [ "$width" -le 0 ] || [ "$height" -le 0 ]; then
    echo 0
    return
  fi
  /usr/bin/convert "$1" -crop "${width}x${height}+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
    awk -F'[(),]+' 'NR > 1 { r = $3 + 0; g = $4 + 0; b = $5 + 0; if ('"$6"') n++ } END { print n + 0 }'
}
side_grey='r < 200 && g < 200 && b < 215 && r > 60 && g - r < 16 && b - r < 24'
side_rain='b > 150 && r < 100 && g < 140'
side_black='r < 60 && g < 60 && b < 60'

# shape_line KIND [N]: the Nth (from 1) line of the side-view output for a shape of KIND:
# index kind list row left top right bottom fromX fromY toX toY.
shape_line() { grep "^shape [0-9]* $1 " <<<"$side_out" | sed -n "${2:-1}p" | cut -d' ' -f2-; }

# side_pixels DPI SHOT: the pixel checks of one screenshot.
side_pixels() {
  local dpi=$1 shot=$2 kind colour line left top right bottom headroom plot_top area found where
  read -r _ _ plot_top _ <<<"$(grep '^plot ' <<<"$side_out")"
  # The top of the plot above every shape drawn in these colours: nothing is drawn there.
  headroom=$(grep -E '^shape [0-9]+ (cloud|precipitation|barb|icing|turbulence|temperature|dew-point|freezing) ' \
    <<<"$side_out" | awk 'NR == 1 || $7 < m { m = $7 } END { print m + 0 }')
  check "$dpi DPI: the plot has room above its highest shape (plot top $plot_top, shapes from $headroom)" \
    test "$((headroom - plot_top))" -ge 4
  for kind in cloud precipitation barb; do
    case $kind in
      cloud) colour=$side_grey ;;
      precipitation) colour=$side_rain ;;
      barb) colour=$side_black ;;
    esac
    line=$(shape_line "$kind")
    read -r _ _ _ _ left top right bottom _ <<<"$line"
    if [ -z "$line" ]; then
      check "$dpi DPI: the geometry gives a $kind" false
      continue
    fi
    area=$(((right - left) * (bottom - top)))
    found=$(count_pixels "$shot" "$left" "$top" "$right" "$bottom" "$colour")
    echo "  $kind at $left,$top-$right,$bottom: $found of $area pixels in its colour"
    if [ "$kind" = cloud ]; then
      check "$dpi DPI: the cloud band is drawn where the geometry puts it (at least half its box grey)" \
        test "$((found * 2))" -ge "$area"
    else
      check "$dpi DPI: the $kind is drawn where the geometry puts it" test "$found" -ge 6
    fi
    # The same columns in the headroom: sky only.
    where="$left $((plot_top + 1)) $right $((headroom - 1))"
    found=$(count_pixels "$shot" $where "$colour")
    check "$dpi DPI: no $kind colour above the highest layer ($found pixels in $where)" test "$found" -eq 0
  done
}

# The Cloud list's headers after its row number, as the tooltip names the cells.
side_cloud_headers=(From To Dev Cover Type Turb Ice Precip PrRate PrBase TopShape)

# side_tooltip DPI X Y: the real mouse rests on the second cloud band at the screen point
# X Y: after the usual pause a tooltip shows row 1 of the Cloud list, its list and row, then
# each cell under its header, as the list shows them; moved on to the sky, no layer's
# tooltip is shown.
side_tooltip() {
  local dpi=$1 row expected tip c cell sky_x sky_y
  local -a cells
  drive rows Cloud
  row=$(sed -n 's/^row 1 \[\(.*\)\]$/\1/p' <<<"$out")
  IFS='|' read -r -a cells <<<"$row"
  expected="Cloud 1"
  for c in "${!side_cloud_headers[@]}"; do
    cell=${cells[$((c + 1))]:-}
    cell=${cell#"${cell%%[! ]*}"}
    [ -n "$cell" ] && expected+=$'\n'"${side_cloud_headers[$c]}: $cell"
  done
  drive hover "$2" "$3" + tooltip 5
  check "$dpi DPI: the mouse moved onto the second cloud band" has '^hover .* over the side view yes$'
  tip=$(sed -n 's/^tip \[\(.*\)\]$/\1/p' <<<"$out")
  check "$dpi DPI: a tooltip shows the band's row of the Cloud list (${#cells[@]} cells: $row)" \
    test -n "$row" -a "$tip" = "$expected"
  read -r _ sky_x sky_y <<<"$(grep '^sky ' <<<"$side_out")"
  if [ -z "$sky_y" ]; then
    check "$dpi DPI: the geometry leaves some sky in the plot" false
    return
  fi
  # The tip the pane takes down is gone before the sky's pause is over.
  drive hover "$sky_x" "$sky_y" + sleep 300 + tooltip 2
  check "$dpi DPI: the mouse moved onto the sky at $sky_x,$sky_y" has '^hover .* over the side view yes$'
  check "... where no tooltip shows a layer" has '^tooltip none '
}

# side_keys DPI: real keys reach the pane: Tab from the Cloud list lands on its first layer,
# Down steps through the layers in the order of the geometry's shapes to the second cloud
# band, and Enter opens its row in the Cloud dialog, as Enter on that row does.
side_keys() {
  local dpi=$1 downs
  downs=$(awk '$1 == "shape" && $4 >= 0 && $5 >= 0 {
      if ($3 == "cloud" && ++clouds == 2) { print n; exit }
      n++
    }' <<<"$side_out")
  if [ -z "$downs" ]; then
    check "$dpi DPI: the geometry gives a second cloud band for the keys" false
    return
  fi
  local -a steps=()
  local i
  for i in $(seq 1 "$downs"); do steps+=(down); done
  drive chord Cloud tab + sleep 200 + keys "${steps[@]}" enter + dialog "Edit Cloud Layer" 20 1034 cancel
  check "$dpi DPI: Tab from the Cloud list, Down $downs times and Enter in the pane open the second cloud band in the Cloud dialog" \
    has '^field 1034 \[1148[0-9]\]'
}

side_view_pass() {
  local dpi=$1 dir=$2 windir a line x y left top right bottom
  a=$(appdata)
  [ -n "$a" ] && rm -f "$a/Nimbrel/Nimbrel.ini"
  start_standin "side-view-$dpi" --tick-ms 0
  # The program times its paints of the pane, and one drawing of the full picture.
  rm -f "$dir/paint-$dpi.txt"
  NIMBREL_SIDE_VIEW_TIMES=$(winepath -w "$dir/paint-$dpi.txt" 2>/dev/null) start_program
  drive wait-title "$t_aircraft" 30
  windir=$(winepath -w "$dir" 2>/dev/null)
  drive key Station 0 enter + dialog "$station_caption" 20 1043=EGLL ok + wait-title "$(t_station EGLL)" 10 \
    + wait-rows Cloud 2 10
  drive command 40101 + file-dialog "Open Weather" 20 "$windir\\every-layer.nwx" \
    + dialog "Replace Weather" 20 ok
  # EGLL had four clouds before: the file's weather is shown once its day temperature is.
  wait_received '^write offset=0xC808 size=1016 data=45474C4C' 10
  drive wait-cell Temperature 0 2 "9C*" 10 + wait-count Cloud 4 10 + wait-count Winds 5 10
  check "$dpi DPI: the weather with every kind of layer shown" has '^rows Cloud 4$'
  # What the window shows, as a file: the geometry lays it out for the driver.
  rm -f "$dir/shown-$dpi.nwx"
  drive command 40102 + file-dialog "Save Weather As" 20 "$windir\\shown-$dpi.nwx" + sleep 500
  drive side-view "$windir\\shown-$dpi.nwx"
  side_out=$out
  check "$dpi DPI: the side view is shown beside the lists" has '^pane .* visible 1$'
  check "$dpi DPI: its geometry has cloud bands, rain and barbs" \
    test -n "$(shape_line cloud)" -a -n "$(shape_line precipitation)" -a -n "$(shape_line barb)"
  sleep 1
  local shot=$work/side_view-$dpi.png
  import -window root "$shot" 2>/dev/null
  check "$dpi DPI: screenshot taken" test -s "$shot"
  [ -s "$shot" ] && side_pixels "$dpi" "$shot"
  mkdir -p "$root/build/e2e"
  [ -s "$shot" ] && cp "$shot" "$root/build/e2e/"

  # A click on the second cloud's band selects row 1 of the Cloud list; a double-click on
  # it opens the Cloud dialog, as Enter on that row does.
  line=$(shape_line cloud 2)
  read -r _ _ _ _ left top right bottom _ <<<"$line"
  x=$(((left + right) / 2))
  y=$(((top + bottom) / 2))
  drive mark Cloud 0 + side-click "$x" "$y" + marks Cloud + focus
  check "$dpi DPI: a click on the second cloud band selects row 1 of the Cloud list" \
    has '^marks Cloud focused 1 selected 1$'
  check "... and gives the Cloud list the keyboard focus" has '^focus list \[Cloud\]$'
  drive side-click "$x" "$y" double + dialog "Edit Cloud Layer" 20 1034 cancel
  check "$dpi DPI: a double-click on it opens its layer in the Cloud dialog (its base 3500 m)" \
    has '^field 1034 \[1148[0-9]\]'
  side_tooltip "$dpi" "$x" "$y"
  side_keys "$dpi"

  # The full block: the program times a drawing of its picture (the most shapes yet).
  drive command 40101 + file-dialog "Open Weather" 20 "$windir\\full.nwx" \
    + dialog "Replace Weather" 20 ok + wait-count Cloud 17 10 + wait-count Winds 25 10 + sleep 1000
  check "$dpi DPI: the full block shown" has '^rows Winds 25$'
  # The program measures while it paints: it answers again once the last kind is timed.
  local i
  for i in $(seq 1 600); do
    tr -d '\r' <"$dir/paint-$dpi.txt" 2>/dev/null | grep -q '^drawing shapes 2[0-9][0-9] ' &&
      tr -d '\r' <"$dir/paint-$dpi.txt" | sed -n '/^drawing shapes 2[0-9][0-9] /,$p' | grep -q '^kind 13 ' && break
    sleep 0.1
  done
  import -window root "$work/side_view-full-$dpi.png" 2>/dev/null
  [ -s "$work/side_view-full-$dpi.png" ] && cp "$work/side_view-full-$dpi.png" "$root/build/e2e/"

  drive row-visible Station 0
  check "$dpi DPI: the Station list's row lies above its scroll bar" has '^row-visible Station 0 yes'

  # Hidden by the View menu's item: the Cloud list takes the whole width again.
  drive lists
  local with without
  with=$(sed -n 's/^list at \([0-9-]*\),[0-9-]* size \([0-9]*\)x.*Cloud:.*/\2/p' <<<"$out" | head -n 1)
  drive command 40120
  # The command is posted: the program takes it once it is done with what it is doing.
  for i in $(seq 1 40); do
    drive side-view "$windir\\shown-$dpi.nwx" >/dev/null
    has '^pane .* visible 0$' && break
    sleep 0.25
  done
  drive side-view "$windir\\shown-$dpi.nwx" + lists
  check "$dpi DPI: View > Side View hides the pane" has '^pane .* visible 0$'
  without=$(sed -n 's/^list at \([0-9-]*\),[0-9-]* size \([0-9]*\)x.*Cloud:.*/\2/p' <<<"$out" | head -n 1)
  check "$dpi DPI: ... and the Cloud list grows into its place ($with to $without pixels)" \
    test "${without:-0}" -gt "${with:-0}"
  drive command 40120 + sleep 300
  stop_program close
  check "$dpi DPI: exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  line=$(tr -d '\r' <"$dir/paint-$dpi.txt" 2>/dev/null | grep '^drawing ' | tail -n 1)
  local every
  every=$(tr -d '\r' <"$dir/paint-$dpi.txt" 2>/dev/null | grep '^drawing shapes 64 ' | tail -n 1)
  [ -n "$every" ] && figure "$dpi DPI: side view, one drawing of the block with every kind of layer: ${every#drawing }"
  check "$dpi DPI: the program timed a drawing of the picture" test -n "$line"
  # A paint of the parts a change moved leaves the bitmap as a whole drawing would.
  local parts differ
  parts=$(tr -d '\r' <"$dir/paint-$dpi.txt" 2>/dev/null | grep -c '^parts check ')
  differ=$(tr -d '\r' <"$dir/paint-$dpi.txt" 2>/dev/null | grep '^parts check ' | grep -vc ' differ 0 ')
  check "$dpi DPI: each of the $parts paints of parts equals the whole picture drawn anew ($differ differ)" \
    test "$parts" -gt 0 -a "$differ" -eq 0
  figure "$dpi DPI: side view, one drawing of the full picture: $(sed 's/^drawing //' <<<"$line") (per drawing into the bitmap, of 300); paints: $(tr -d '\r' <"$dir/paint-$dpi.txt" 2>/dev/null | grep -c '^paint ')"
  check "$dpi DPI: the choice is kept in the settings" grep -q '^SideView=1' "$(settings_file)"
  stop_standin
}

scenario_side_view() {
  local dir=$work/side_view
  rm -rf "$dir"
  mkdir -p "$dir"
  side_view_weather >"$dir/every-layer.nwx"
  side_view_full_weather >"$dir/full.nwx"
  if [ ! -x /usr/bin/convert ] || ! command -v import >/dev/null; then
    check "ImageMagick (import, /usr/bin/convert) for the screenshots" false
    return
  fi
  # set_dpi is 95-dpi.sh's.
  set_dpi 96
  side_view_pass 96 "$dir"
  set_dpi 144
  side_view_pass 144 "$dir"
  set_dpi 96
  echo "  screenshots: $root/build/e2e/side_view-96.png, $root/build/e2e/side_view-144.png (the full block:" \
    "side_view-full-96.png, side_view-full-144.png)"
}

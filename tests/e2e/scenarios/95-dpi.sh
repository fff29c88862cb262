# A scenario of tests/e2e/scenarios.sh (sourced by it).
# 144 DPI: every header and every cell of the stand-in's weather takes no larger share of
# its column than at 96 DPI (text widths measured by the list itself), the edit dialogs keep
# their places by the lists, and a screenshot. Wine's DPI is set back to 96 at the end.

# set_dpi DPI: Wine's LogPixels, read by the programs started after the server restart.
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
}

# dpi_pass DPI: runs Nimbrel at the aircraft, then at EGLL; the widths of both go to
# $work/widths-DPI.txt, the Visibility dialog's place to $work/dialog-DPI.txt.
dpi_pass() {
  local dpi=$1
  start_standin "dpi-$dpi" --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30 + wait-rows Temperature 2 10 + wait-rows Winds 2 10
  check "$dpi DPI: connected at the aircraft" has_title "$t_aircraft"
  drive widths >/dev/null
  grep '^width ' <<<"$out" | sed 's/^width /aircraft /' >"$work/widths-$dpi.txt"
  sed -n 's/^dpi /  dpi /p' <<<"$out"
  drive key Station 0 enter + dialog "$station_caption" 20 1043=EGLL ok + wait-title "$(t_station EGLL)" 10 \
    + wait-rows Cloud 2 10 + wait-cell Station 0 5 "27R*" 10
  check "$dpi DPI: EGLL shown" has_title "$(t_station EGLL)"
  drive widths >/dev/null
  grep '^width ' <<<"$out" | sed 's/^width /EGLL /' >>"$work/widths-$dpi.txt"
  if [ "$dpi" = 144 ] && command -v import >/dev/null; then
    sleep 1
    import -window root "$work/dpi-144.png" 2>/dev/null
  fi
  drive key Visibility 0 enter + dialog-offset "Edit Visibility Layer" 20 Pressure \
    + dialog "Edit Visibility Layer" 20 cancel
  check "$dpi DPI: the Visibility dialog opened and measured" has '^dialog-offset '
  sed -n 's/^dialog-offset //p' <<<"$out" >"$work/dialog-$dpi.txt"
  stop_program close
  check "$dpi DPI: exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

scenario_dpi() {
  local a
  a=$(appdata)
  [ -n "$a" ] && rm -f "$a/Nimbrel/Nimbrel.ini"
  set_dpi 96
  dpi_pass 96
  set_dpi 144
  dpi_pass 144
  set_dpi 96

  # Each text's share of its column at both DPIs, joined on what the text is and where.
  local report
  report=$(awk '
    FNR == 1 { pass++ }
    {
      text = $0; sub(/^[^[]*\[/, "", text); sub(/\]$/, "", text)
      key = $1 " " $2 " " $3 " " $4 " [" text "]"
      if (pass == 1) { column96[key] = $5; text96[key] = $6; next }
      if (!(key in column96)) { missing++; next }
      joined++
      share96 = text96[key] / column96[key]; share144 = $6 / $5
      if (share144 > share96 + 0.005) { wider++; print "wider: " key " 96: " text96[key] "/" column96[key] " 144: " $6 "/" $5 }
      if (text96[key] <= column96[key] && $6 > $5) { overflows++; print "overflows at 144 only: " key }
      if (share144 - share96 > worst || joined == 1) worst = share144 - share96
      if ($4 == "h") { headers++; if ($5 * 96 != column96[key] * 144 && $5 * 96 != column96[key] * 144 + 48) scaled_off++ }
    }
    END {
      printf "joined %d missing %d wider %d overflows %d headers %d unscaled %d worst %+.3f\n",
        joined, missing, wider + 0, overflows + 0, headers, scaled_off + 0, worst
    }' "$work/widths-96.txt" "$work/widths-144.txt")
  sed 's/^/  /' <<<"$report"
  local summary
  summary=$(tail -n 1 <<<"$report")
  check "144 DPI: every header and cell measured at both DPIs ($summary)" \
    grep -qE '^joined [1-9][0-9]+ missing 0 ' <<<"$summary"
  check "144 DPI: no header or cell takes a larger share of its column than at 96 DPI" \
    grep -qE ' wider 0 overflows 0 ' <<<"$summary"
  check "144 DPI: every column is its width at 96 DPI times 1.5" grep -qE ' unscaled 0 ' <<<"$summary"
  figure "144 DPI: largest change of a text's share of its column from 96 DPI: $(sed 's/.* worst //' <<<"$summary")"

  # The dialog's offset from the Pressure list and its size scale together (its offset is
  # the template's place, 270 dialog units right of the list's client origin).
  local d96 d144
  d96=$(cat "$work/dialog-96.txt" 2>/dev/null)
  d144=$(cat "$work/dialog-144.txt" 2>/dev/null)
  echo "  Visibility dialog from the Pressure list: 96 DPI: $d96; 144 DPI: $d144"
  check "144 DPI: the Visibility dialog keeps its place by the Pressure list in proportion to its size" \
    awk -v a="$d96" -v b="$d144" 'BEGIN {
      split(a, x, " "); split(b, y, " ")
      if (x[4] <= 0 || y[4] <= 0) exit 1
      # The window'"'"'s frame lies left of and above the place the template names.
      dx96 = x[1] / x[4]; dx144 = y[1] / y[4]; dy96 = x[2] / x[5]; dy144 = y[2] / y[5]
      near = 0.03
      exit !(y[4] > x[4] * 1.3 && dx144 > dx96 - near && dx144 < dx96 + near && dy144 > dy96 - near &&
        dy144 < dy96 + near)
    }'
  [ -f "$work/dpi-144.png" ] && echo "  screenshot: $work/dpi-144.png"
}

# A scenario of tests/e2e/scenarios.sh (sourced by it).
# 144 DPI: no header and no cell of the stand-in's weather is wider than its column where
# it is not at 96 DPI (text widths measured by the list itself in its own font), the columns
# and the default window size scale with the DPI, the edit dialogs keep their places by the
# lists, and a screenshot at each DPI.
# Wine's DPI is set back to 96 at the end.

# set_dpi DPI: Wine's LogPixels, read by the programs started after the server restart.
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  wineserver -p 2>/dev/null  # kept up again, as the session keeps it
}

# dpi_pass DPI: runs Nimbrel at the aircraft, then at EGLL; the widths of both go to
# $work/widths-DPI.txt, the Visibility dialog's place to $work/dialog-DPI.txt.
dpi_pass() {
  local dpi=$1 a
  # No stored placement: the window opens at its default size for the DPI.
  a=$(appdata)
  [ -n "$a" ] && rm -f "$a/Nimbrel/Nimbrel.ini"
  start_standin "dpi-$dpi" --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30 + wait-rows Temperature 2 10 + wait-rows Winds 2 10
  check "$dpi DPI: connected at the aircraft" has_title "$t_aircraft"
  drive rect
  local x y width height
  read -r x y width height <<<"$(sed -n 's/^rect //p' <<<"$out")"
  if [ "$dpi" = 144 ]; then
    # 905 x 594 at 96 DPI is 1358 x 891 at 144 DPI, kept within the work area of the screen.
    check "144 DPI: the default window size grows with the DPI (${width}x$height at $x,$y)" \
      test "${width:-0}" -gt 905 -a "${height:-0}" -gt 594
  fi
  drive widths >/dev/null
  grep '^width ' <<<"$out" | sed 's/^width /aircraft /' >"$work/widths-$dpi.txt"
  sed -n 's/^dpi /  dpi /p' <<<"$out"
  drive key Station 0 enter + dialog "$station_caption" 20 1043=EGLL ok + wait-title "$(t_station EGLL)" 10 \
    + wait-rows Cloud 2 10 + wait-cell Station 0 5 "27R*" 10
  check "$dpi DPI: EGLL shown" has_title "$(t_station EGLL)"
  drive widths >/dev/null
  grep '^width ' <<<"$out" | sed 's/^width /EGLL /' >>"$work/widths-$dpi.txt"
  if command -v import >/dev/null; then
    sleep 1
    import -window root "$work/dpi-$dpi.png" 2>/dev/null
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
  set_dpi 96
  dpi_pass 96
  set_dpi 144
  dpi_pass 144
  set_dpi 96

  # Each text against its column at both DPIs, joined on what the text is and where. A text
  # may be cut (wider than its column) at 144 DPI only where it is cut at 96 DPI, and by no
  # larger share of its column. Its share of the column may grow a little: hinted glyphs of
  # small fonts do not scale evenly (a digit of 7 pixels at 96 DPI takes 11 at 144).
  local report
  report=$(awk -v allowed=0.05 '
    FNR == 1 { pass++ }
    {
      text = $0; sub(/^[^[]*\[/, "", text); sub(/\]$/, "", text)
      key = $1 " " $2 " " $3 " " $4 " [" text "]"
      if (pass == 1) { column96[key] = $5; text96[key] = $6; next }
      if (!(key in column96)) { missing++; next }
      joined++
      share96 = text96[key] / column96[key]; share144 = $6 / $5
      cut96 = share96 > 1 ? share96 - 1 : 0; cut144 = share144 > 1 ? share144 - 1 : 0
      if (cut144 > cut96) { cut++; print "cut at 144 DPI: " key " 96: " text96[key] "/" column96[key] " 144: " $6 "/" $5 }
      if (share144 > share96 + allowed) { grown++; print "grown: " key " 96: " text96[key] "/" column96[key] " 144: " $6 "/" $5 }
      if (joined == 1 || share144 - share96 > worst) worst = share144 - share96
      if (joined == 1 || $5 - $6 < tightest) { tightest = $5 - $6; tight = key " " $6 "/" $5 }
      if ($4 == "h") { headers++; if ($5 * 96 != column96[key] * 144 && $5 * 96 != column96[key] * 144 + 48) unscaled++ }
    }
    END {
      printf "joined %d missing %d cut %d grown %d headers %d unscaled %d worst %+.3f tightest %d px: %s\n",
        joined, missing, cut + 0, grown + 0, headers, unscaled + 0, worst, tightest, tight
    }' "$work/widths-96.txt" "$work/widths-144.txt")
  sed 's/^/  /' <<<"$report"
  local summary
  summary=$(tail -n 1 <<<"$report")
  check "144 DPI: every header and cell measured at both DPIs" grep -qE '^joined [1-9][0-9]+ missing 0 ' <<<"$summary"
  check "144 DPI: no header or cell is wider than its column where it is not at 96 DPI, nor by more" \
    grep -qE ' cut 0 ' <<<"$summary"
  check "144 DPI: no header or cell takes over 5 % more of its column than at 96 DPI" grep -qE ' grown 0 ' <<<"$summary"
  check "144 DPI: every column is its width at 96 DPI times 1.5" grep -qE ' unscaled 0 ' <<<"$summary"
  figure "144 DPI: largest growth of a text's share of its column from 96 DPI: $(sed 's/.* worst \([^ ]*\).*/\1/' <<<"$summary"); least room left: $(sed 's/.* tightest //' <<<"$summary")"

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
  [ -f "$work/dpi-144.png" ] && echo "  screenshots: $work/dpi-144.png, at 96 DPI $work/dpi-96.png"
}

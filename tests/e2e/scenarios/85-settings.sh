# A scenario of tests/e2e/scenarios.sh (sourced by it).
# The settings file: several instances closed at once keep the sections Nimbrel does not
# own and one well-formed placement line; a profile folder whose name lies outside the
# ANSI code page still gets the settings stored.

# settings_sound FILE: every foreign line is still in its section, [Settings] holds exactly
# one well-formed MainWindow line, and no line lacks its key. Prints what is wrong.
settings_sound() {
  tr -d '\r' <"$1" | awk '
    /^\[.*\]$/ { section = substr($0, 2, length($0) - 2); sections[section]++; next }
    /^[ \t]*$/ { next }
    !/^[^=]+=/ { print "line without a key: [" $0 "]"; bad = 1; next }
    { seen[section "/" $0] = 1 }
    section == "Settings" && /^MainWindow=/ {
      placements++
      if ($0 !~ /^MainWindow=\[-?[0-9]+,-?[0-9]+,[0-9]+,[0-9]+\]$/) { print "malformed: [" $0 "]"; bad = 1 }
    }
    END {
      n = split("Other Tool/Setting=kept as written|Other Tool/Second=2|Later/Also=kept", wanted, "|")
      for (i = 1; i <= n; i++) if (!(wanted[i] in seen)) { print "lost: " wanted[i]; bad = 1 }
      if (sections["Settings"] != 1) { print "[Settings] sections: " sections["Settings"] + 0; bad = 1 }
      if (placements != 1) { print "MainWindow lines: " placements + 0; bad = 1 }
      exit bad
    }'
}

scenario_settings() {
  local ini instances=${NIMBREL_SETTINGS_INSTANCES:-5} rounds=${NIMBREL_SETTINGS_ROUNDS:-8}
  ini=$(settings_file)
  mkdir -p "$(dirname "$ini")"
  local seed=$'[Other Tool]\r\nSetting=kept as written\r\nSecond=2\r\n\r\n[Settings]\r\nMainWindow=[40,30,820,530]\r\n\r\n[Later]\r\nAlso=kept\r\n'

  # One instance alone: the checks hold for an undisturbed write.
  printf '%s' "$seed" >"$ini"
  start_program
  drive wait-title "$t_not_connected" 30
  stop_program close
  settings_sound "$ini"
  check "one instance closed alone keeps the other sections and one placement line" settings_sound "$ini"

  local round damaged=0 pids pid i
  for ((round = 1; round <= rounds; round++)); do
    printf '%s' "$seed" >"$ini"
    pids=()
    for ((i = 0; i < instances; i++)); do
      wine "$exe" >/dev/null 2>&1 &
      pids+=($!)
    done
    drive close-all "$instances" 60
    for pid in "${pids[@]}"; do await_exit "$pid" 300; done
    if ! settings_sound "$ini" >"$work/settings-round.txt"; then
      damaged=$((damaged + 1))
      echo "  round $round damaged the file: $(tr '\n' ';' <"$work/settings-round.txt")"
      tr -d '\r' <"$ini" | sed 's/^/  | /'
    fi
  done
  check "$instances instances closed at once, $rounds rounds: the file keeps its other sections and one well-formed placement line (damaged in $damaged)" \
    test "$damaged" -eq 0
  rm -f "$ini"

  # A profile folder outside the ANSI code page (Greek and Japanese letters), put back
  # afterwards. ("Shell Folders" only mirrors "User Shell Folders": the next look-up mends it.)
  local user_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
  local saved_user wide_dir=$WINEPREFIX/drive_c/nimbrel-Ωμέγα-設定
  saved_user=$(wine reg query "$user_folders" /v AppData 2>/dev/null | tr -d '\r' | sed -n 's/^ *AppData *REG_[A-Z_]* *//p')
  rm -rf "$wide_dir"
  mkdir -p "$wide_dir"
  wine reg add "$user_folders" /v AppData /t REG_EXPAND_SZ /d 'C:\nimbrel-Ωμέγα-設定' /f >/dev/null 2>&1
  start_program
  drive wait-title "$t_not_connected" 30
  stop_program close
  check "a profile folder named outside the ANSI code page gets the placement stored" \
    grep -qE '^MainWindow=\[-?[0-9]+,-?[0-9]+,[0-9]+,[0-9]+\]' <(tr -d '\r' <"$wide_dir/Nimbrel/Nimbrel.ini" 2>/dev/null)
  wine reg add "$user_folders" /v AppData /t REG_EXPAND_SZ /d "${saved_user:-%USERPROFILE%\\AppData\\Roaming}" /f \
    >/dev/null 2>&1
  rm -rf "$wide_dir"
}

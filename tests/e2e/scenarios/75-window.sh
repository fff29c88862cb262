# A scenario of tests/e2e/scenarios.sh (sourced by it).
# The window stays usable when Windows or the link misbehaves: the keyboard focus after
# switching programs and after minimize and restore, and an error box that the main window
# owns and that no tick buries or repeats. (A colour scheme change cannot be watched from
# outside: Wine keeps system colours per process; the unit tests cover the lists being told.)
scenario_window() {
  start_standin window --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30 + wait-rows Temperature 2 10
  drive key Visibility 0 tab + sleep 500 + focus
  check "Tab from Visibility: the Winds list has the focus" has '^focus list \[Winds\]$'
  drive switch-away 1500 + sleep 1000 + focus
  check "after switching to another program and back, the Winds list has the focus again" \
    has '^focus list \[Winds\]$'
  drive minimize-restore 1000 + sleep 1000 + focus
  check "after minimize and restore, the Winds list has the focus again" has '^focus list \[Winds\]$'

  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin

  # The link cannot be opened: every section name the program could use is taken.
  start_program
  drive wait-title "$t_not_connected" 30
  local release=$work/take-sections.stop
  rm -f "$release"
  wine "$driver" take-sections 32 60 "$(winepath -w "$release" 2>/dev/null)" >"$work/take-sections.txt" 2>/dev/null &
  local holder=$!
  sleep 3
  start_standin window-box --tick-ms 0
  drive error-box 20
  check "the link's error box is shown" has '^error box \[Error 183 reported: '
  check "... owned by the main window" has '^error box .* owner main$'
  check "... which takes no input meanwhile" has '^main window disabled$'
  drive sleep 4000 + error-box 5
  check "ticks during the box leave the focus in it" has '^focus in box$'
  check "... and open no second box" has '^error boxes 1$'
  drive error-box-ok 5
  touch "$release"
  wait "$holder" 2>/dev/null
  drive wait-title "$t_aircraft" 30
  check "once the names are free the program connects" has_title "$t_aircraft"
  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

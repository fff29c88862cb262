# A scenario of tests/e2e/scenarios.sh (sourced by it).
# Another program holds the section name Nimbrel would use: it takes the next number and
# connects, with no error box.
scenario_section_taken() {
  start_program
  drive wait-title "$t_not_connected" 30
  check "started without a simulator" has_title "$t_not_connected"
  local taker_out=$work/take-section.out taker i release=$work/take-section.stop
  rm -f "$taker_out" "$release"
  wine "$driver" take-sections 1 30 "$(winepath -w "$release" 2>/dev/null)" >"$taker_out" 2>/dev/null &
  taker=$!
  for i in $(seq 1 100); do
    grep -q '^sections taken' "$taker_out" 2>/dev/null && break
    sleep 0.1
  done
  check "another program holds the section name Nimbrel would use first" \
    grep -q '^sections taken 1 of 1' "$taker_out"

  start_standin section_taken --tick-ms 0
  drive wait-title "$t_aircraft" 15
  check "connected although the name was taken" has_title "$t_aircraft"
  drive no-box "Nimbrel Error" 3000
  check "no error box" has '^no window '
  check "the module was sent the section under the next number" \
    wait_received '^batch [0-9]+ name=FsasmLib:IPC:[0-9A-F]+:2 answer=1' 5
  stop_program close
  check "exit code 0 (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
  touch "$release"
  wait "$taker" 2>/dev/null
}

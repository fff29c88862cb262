# A scenario of tests/e2e/scenarios.sh (sourced by it).
# A simulator restart, a module that answers 0 or late, corrupted answers, a vanished
# simulator: Nimbrel keeps running and comes back.
scenario_faults() {
  start_standin faults --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30
  check "connected" has_title "$t_aircraft"
  drive control 4 0
  check "restart: batches reach the new window" wait_restarted 15
  drive title
  check "restart: connected to the new window" title_now "$t_aircraft"

  # Ten refusals make one exchange fail (all its tries); a later one succeeds.
  drive control 1 10 + wait-title "$t_not_answering" 15 + wait-title "$t_aircraft" 15
  check "answer 0 ten times: \"Simulator not answering\" shown" has_title "$t_not_answering"
  check "answer 0: connected again afterwards" has_title "$t_aircraft"
  drive control 1 3 + sleep 3000 + title
  check "answer 0 three times: the retries carry the exchange" title_now "$t_aircraft"
  drive control 2 2 + sleep 6000 + wait-title "$t_aircraft" 15 + wait-rows Temperature 2 5
  check "late answers: still connected afterwards with the weather" has '^rows Temperature'
  check "late answers logged" wait_received '^late ' 5

  local corruption kind record
  for corruption in "1 0" "2 0" "3 0" "1 1" "3 1"; do
    read -r kind record <<<"$corruption"
    drive control 3 $((kind | record << 8)) + sleep 2500 + wait-title "$t_aircraft" 15 + wait-rows Temperature 2 5
    check "corrupt kind $kind at record $record: Nimbrel runs on, connected" has '^rows Temperature'
    check "corrupt kind $kind at record $record: the process is alive" kill -0 "$program"
  done

  # The simulator vanishes and comes back.
  stop_standin
  drive wait-title "$t_not_connected" 30
  check "simulator gone: \"Not connected\"" has_title "$t_not_connected"
  start_standin faults-again --tick-ms 0
  drive wait-title "$t_aircraft" 10
  check "simulator back: connected again" has_title "$t_aircraft"
  stop_program close
  check "exit code 0 after the faults (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

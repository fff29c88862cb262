# A scenario of tests/e2e/scenarios.sh (sourced by it).
# A hung simulator: its window takes no message for 20 s. Nimbrel keeps handling keys,
# says that the simulator is not answering, and comes back soon after the hang.
scenario_hung() {
  start_standin hung --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30
  check "connected" has_title "$t_aircraft"

  drive control 30 20000
  local hang_start=$SECONDS longest=0 handled=0 missed=0 ms
  while [ $((SECONDS - hang_start)) -lt 17 ]; do
    drive tab-wait 25
    ms=$(sed -n 's/^tab handled after \([0-9]*\) ms$/\1/p' <<<"$out")
    if [ -n "$ms" ]; then
      handled=$((handled + 1))
      [ "$ms" -gt "$longest" ] && longest=$ms
    else
      missed=$((missed + 1))
    fi
    drive sleep 500
  done
  figure "longest wait of a Tab posted to the focused list while the simulator hangs: $longest ms" \
    "($handled keys handled, $missed not within 25 s)"
  check "every Tab is handled while the simulator hangs ($handled keys)" test "$missed" -eq 0 -a "$handled" -gt 0
  check "each within about one time-out (longest $longest ms)" test "$longest" -le 3500
  drive title
  check "the title says the simulator is not answering" title_now "$t_not_answering"

  check "the hang ends" wait_received '^hang ends' 15
  drive wait-title "$t_aircraft" 20
  check "the aircraft's weather is shown again after the hang" has_title "$t_aircraft"
  figure "back to the aircraft's weather after the hang: $(sed -n 's/^title .* after \([0-9]*\) ms$/\1/p' <<<"$out") ms" \
    "(the wait for the title began $(( SECONDS - hang_start - 20 )) s after the hang ended, give or take)"
  stop_program close
  check "exit code 0 after the hang (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

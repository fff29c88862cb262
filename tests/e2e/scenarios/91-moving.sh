# A scenario of tests/e2e/scenarios.sh (sourced by it).
# The weather moves: the stand-in changes one byte of the first layer of every list (or of
# the Temperature list only) each second. The lists follow, the user's row keeps its marks,
# and the figures show what a refresh costs the program and the X server. With
# NIMBREL_EXE_BEFORE naming another nimbrel.exe (an earlier build), the figures are taken
# for both programs one after the other in the same run, labelled "before" and "after";
# NIMBREL_FIGURE_ROUNDS (default 1) repeats that in turns, and the medians are printed too,
# since other work on the machine makes single windows noisy. NIMBREL_FIGURE_PANES (default
# "shown") names the side view's states each program is measured in: "shown hidden" adds a
# pass with the pane hidden through View > Side View, shown again before the program closes
# (the choice is kept in the settings), the figure a shown pane's refreshes are held to.
# "turns" measures one program with the Temperature list changing, the pane shown and hidden
# in turns (NIMBREL_FIGURE_TURNS of each, 6 by default, 15 s each): the machine's drifts
# between programs fall on both alike, and the ratio of the two medians is printed.
#   NIMBREL_EXE_BEFORE=/path/to/old/nimbrel.exe NIMBREL_FIGURE_ROUNDS=3 tests/e2e/scenarios.sh moving
#   NIMBREL_FIGURE_PANES="shown hidden" scripts/test moving
#   NIMBREL_FIGURE_PANES=turns NIMBREL_EXE_BEFORE=/path/to/old/nimbrel.exe scripts/test moving

# x_server_us: CPU time of the X server the session started, or nothing when unknown.
x_server_us() {
  [ -n "${WINE_SESSION_XVFB_PID:-}" ] && [ -d "/proc/$WINE_SESSION_XVFB_PID" ] || return 0
  cpu_us "$WINE_SESSION_XVFB_PID"
}

# Per label, the program's and the X server's microseconds per refresh of each round.
declare -A moving_program moving_x

# median VALUES...: the median of integers, "" for none.
median() {
  [ $# -gt 0 ] || return 0
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# measure_moving LABEL SECONDS: the program's CPU and the X server's per refresh over SECONDS.
measure_moving() {
  local pid us0 x0 b0 us1 x1 b1 n
  pid=$(program_unix_pid "$program")
  b0=$(batches)
  us0=$(cpu_us "$pid")
  x0=$(x_server_us)
  sleep "$2"
  us1=$(cpu_us "$pid")
  x1=$(x_server_us)
  b1=$(batches)
  n=$((b1 - b0))
  [ "$n" -gt 0 ] || n=1
  local x_text="X server unknown"
  [ -n "$x0" ] && [ -n "$x1" ] && x_text=$(awk -v n="$n" -v us=$((x1 - x0)) \
    'BEGIN { printf "X server %.2f ms per refresh", us / n / 1000 }')
  moving_program[$1]+=" $(((us1 - us0) / n))"
  [ -n "$x0" ] && [ -n "$x1" ] && moving_x[$1]+=" $(((x1 - x0) / n))"
  figure "$(awk -v l="$1" -v n="$n" -v us=$((us1 - us0)) -v x="$x_text" 'BEGIN {
    printf "CPU per refresh, %s: %.2f ms (%.1f ms over %d refreshes); %s", l, us / n / 1000, us / 1000, n, x }')"
}

# moving_figures LABEL PANE: starts the program that $exe names and measures it with the side
# view PANE (shown, or hidden by the View menu's item; a build without the pane ignores it).
moving_figures() {
  local label=$1 pane=${2:-shown}
  [ "$pane" = hidden ] && label+=", pane hidden"
  start_standin "moving-$1-$pane" --tick-ms 0
  # Each pass from the same settings: a run that stopped while the pane was hidden must not
  # leave the next "shown" pass hidden.
  local a
  a=$(appdata)
  [ -n "$a" ] && rm -f "$a/Nimbrel/Nimbrel.ini"
  start_program
  drive wait-title "$t_aircraft" 30 + wait-rows Temperature 2 10 >/dev/null
  [ "$pane" = hidden ] && drive command 40120 >/dev/null
  drive sleep 2000 >/dev/null
  measure_moving "$label, unchanged stamp (target at most 0.12 ms)" 15
  drive control 20 63 >/dev/null
  drive sleep 1000 >/dev/null
  measure_moving "$label, one layer of every list changing each second (target at most 1.5 ms)" 25
  drive control 20 4 >/dev/null
  drive sleep 1000 >/dev/null
  measure_moving "$label, the Temperature list changing each second (target at most 0.5 ms)" 25
  drive control 20 0 >/dev/null
  [ "$pane" = hidden ] && drive command 40120 + sleep 300 >/dev/null
  stop_program close
  stop_standin
}

# pane_turns LABEL: one program measured with the pane shown and hidden in turns, the
# Temperature list changing each second; each state twice in a row, so that neither always
# follows the other.
pane_turns() {
  local label=$1 turn state=shown turns=${NIMBREL_FIGURE_TURNS:-6} a
  start_standin "moving-$1-turns" --tick-ms 0
  a=$(appdata)
  [ -n "$a" ] && rm -f "$a/Nimbrel/Nimbrel.ini"
  start_program
  drive wait-title "$t_aircraft" 30 + wait-rows Temperature 2 10 + control 20 4 + sleep 2000 >/dev/null
  for turn in $(seq 1 $((2 * turns))); do
    measure_moving "$label, the Temperature list changing each second, pane $state in turns" 15
    if [ $((turn % 2)) -eq 1 ]; then
      if [ "$state" = shown ]; then state=hidden; else state=shown; fi
      drive command 40120 + sleep 1500 >/dev/null
    fi
  done
  [ "$state" = hidden ] && drive command 40120 + sleep 300 >/dev/null
  drive control 20 0 >/dev/null
  stop_program close
  stop_standin
}

scenario_moving() {
  # The lists follow a moving weather, and the user's row stays where the user put it.
  start_standin moving --tick-ms 0
  start_program
  drive wait-title "$t_aircraft" 30 + wait-rows Temperature 4 10
  # The nudge flips the lowest bit of the first layer's day temperature.
  drive rows Temperature
  local day next
  day=$(sed -n 's/^row 0 \[[^|]*|[^|]*|\(-\{0,1\}[0-9]*\)C (.*/\1/p' <<<"$out")
  next=$((${day:-0} ^ 1))
  next=$(awk -v t="$next" 'BEGIN { printf "%dC (%dF)", t, 32 - int((t * 9.0 + 2.5) * -0.2) }')
  # Tab from the Winds list makes the Temperature list current; then the user moves to row 3.
  drive key Winds -1 tab + sleep 300 + mark Temperature 3 + control 20 4 + \
    wait-cell Temperature 0 2 "$next" 5 + marks Temperature + focus
  check "the first temperature's day cell shows the change ($day C, then $next)" \
    grep -qxF "cell Temperature 0 2 [$next]" <<<"$out"
  check "the user's row keeps its marks while the Temperature list changes" \
    has '^marks Temperature focused 3 selected 3$'
  check "the Temperature list keeps the focus" has '^focus list \[Temperature\]$'
  drive control 20 63 + sleep 3500 + rows Visibility + rows Cloud + marks Temperature
  check "every list changing: the user's row still keeps its marks" has '^marks Temperature focused 3 selected 3$'
  drive control 20 0
  stop_program close
  check "exit code 0 after the moving weather (got $exit_code)" test "$exit_code" -eq 0
  stop_standin

  # The figures, for the program of an earlier build first when one is named.
  local round pane rounds=${NIMBREL_FIGURE_ROUNDS:-1} after=$exe label before=
  [ -n "${NIMBREL_EXE_BEFORE:-}" ] && [ -f "$NIMBREL_EXE_BEFORE" ] && before=$NIMBREL_EXE_BEFORE
  [ -n "$before" ] && figure "before: $before"
  figure "${before:+after: }$after"
  for round in $(seq 1 "$rounds"); do
    for pane in ${NIMBREL_FIGURE_PANES:-shown}; do
      local measure=moving_figures
      [ "$pane" = turns ] && measure=pane_turns
      if [ -n "$before" ]; then
        exe=$before
        $measure before "$pane"
      fi
      exe=$after
      if [ -n "$before" ]; then $measure after "$pane"; else $measure "this build" "$pane"; fi
    done
  done
  if [ "$rounds" -gt 1 ] || [[ " ${NIMBREL_FIGURE_PANES:-} " == *" turns "* ]]; then
    printf '%s\n' "${!moving_program[@]}" | sort >"$work/moving-labels"
    while read -r label; do
      # shellcheck disable=SC2086
      figure "$(awk -v l="$label" -v p="$(median ${moving_program[$label]})" -v x="$(median ${moving_x[$label]:-})" \
        -v r="$rounds" 'BEGIN { printf "median of %d rounds, CPU per refresh, %s: %.2f ms; X server %s", r, l, p / 1000,
        x == "" ? "unknown" : sprintf("%.2f ms", x / 1000) }')"
    done <"$work/moving-labels"
    local shown hidden
    for label in before after "this build"; do
      # shellcheck disable=SC2086
      shown=$(median ${moving_program["$label, the Temperature list changing each second, pane shown in turns"]:-})
      # shellcheck disable=SC2086
      hidden=$(median ${moving_program["$label, the Temperature list changing each second, pane hidden in turns"]:-})
      [ -n "$shown" ] && [ -n "$hidden" ] && [ "$hidden" -gt 0 ] &&
        figure "$(awk -v l="$label" -v s="$shown" -v h="$hidden" 'BEGIN {
          printf "%s, the Temperature list changing, pane shown / hidden in turns: %.2f (target at most 1.1)", l, s / h }')"
    done
  fi
}

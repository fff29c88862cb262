#!/usr/bin/env bash
# End-to-end scenarios: nimbrel.exe under Wine, worked from outside by nimbrel_driver.exe
# through window messages, against the module stand-in as the simulator. One Wine prefix
# and one virtual display serve every scenario. Prints "ok: ..." / "FAILED: ..." per
# check and a block of "figure: ..." lines; exits non-zero when any check failed.
#   tests/e2e/scenarios.sh [SCENARIO...]     (default: all, in the order of their files)
#   tests/e2e/scenarios.sh --queue FILE      the scenarios named in FILE, one a line, each
#                                            taken out of it before it runs: sessions side
#                                            by side share the queue
# The programs come from NIMBREL_WINDOWS_BUILD (default build/windows32, the 32-bit build
# users get); NIMBREL_STANDIN names another module_standin.exe.
# Each scenario is a function scenario_NAME in tests/e2e/scenarios/NN-NAME.sh; the shared
# helpers are in tests/e2e/lib.sh. The tests keep their own Wine prefix, so the placement
# they store never reaches the demo's. Ends only what it started: the programs by their
# PIDs, Wine by `wineserver -k` on its own prefix, the display by its PID.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${NIMBREL_WINDOWS_BUILD:-$root/build/windows32}
exe=${NIMBREL_EXE:-$build/nimbrel.exe}
driver=$build/nimbrel_driver.exe
standin=${NIMBREL_STANDIN:-$build/module_standin.exe}
prefix=${NIMBREL_WINE_PREFIX:-$root/build/wineprefix-tests}
work=${NIMBREL_E2E_OUT:-$build/e2e}

for f in "$exe" "$driver" "$standin"; do
  [ -f "$f" ] || { echo "FAILED: missing $f"; exit 1; }
done
mkdir -p "$work"

source "$root/tests/e2e/lib.sh"
all_scenarios=()
for file in "$root"/tests/e2e/scenarios/*.sh; do
  source "$file"
  name=$(basename "$file" .sh)
  all_scenarios+=("${name#*-}")
done

source "$root/scripts/lib/wine-session.sh"
wine_session_start "$prefix"
trap finish EXIT

queue=
if [ "${1:-}" = --queue ]; then
  queue=$2
  shift 2
fi
selected=("$@")
[ ${#selected[@]} -gt 0 ] || [ -n "$queue" ] || selected=("${all_scenarios[@]}")

# queue_take: the queue's first name, taken out of it; nothing once it is empty.
queue_take() {
  (
    flock 9
    local first
    first=$(head -n 1 "$queue")
    [ -z "$first" ] || sed -i '1d' "$queue"
    echo "$first"
  ) 9>"$queue.lock"
}
next_scenario() {
  if [ -n "$queue" ]; then
    scenario=$(queue_take)
  else
    scenario=${selected[0]:-}
    selected=("${selected[@]:1}")
  fi
  [ -n "$scenario" ]
}

while next_scenario; do
  if ! declare -F "scenario_$scenario" >/dev/null; then
    check "a scenario named $scenario" false
    continue
  fi
  echo "== scenario $scenario"
  start=$SECONDS
  "scenario_$scenario"
  # A scenario that failed midway may leave its programs running.
  [ -n "$program" ] && { kill "$program" 2>/dev/null; wait "$program" 2>/dev/null; program=; }
  [ -n "$standin_pid" ] && stop_standin
  echo "== scenario $scenario: $((SECONDS - start)) s"
done

echo
echo "==== figures (printed, not asserted)"
printf '%s\n' "${figures[@]}"
echo "e2e: $failures failed"
[ "$failures" -eq 0 ]

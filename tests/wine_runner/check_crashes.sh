#!/usr/bin/env bash
# Checks that the Wine runner tells the whole truth about a test program:
#   check_crashes.sh WINE_RUN CRASH_ONCE_TEST.exe
# Every case runs crash_once_test.exe the way CTest runs a unit test (or lists the tests)
# through WINE_RUN, with the program's crash set to happen the first time only: a runner
# that took the crash's status for a pass, or started the program again after it, would
# report a pass. A stand-in for `wine` plays what is worth a restart (Wine failing to
# start the program, Wine's own process dying of a signal after the program passed) and
# what is not (a crash that leaves no output, Wine dying before the program's end).
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: check_crashes.sh WINE_RUN CRASH_ONCE_TEST.exe" >&2; exit 2; }
wine_run=$1
exe=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/flags" "$work/bin"
export NIMBREL_CRASH_ONCE_DIR="Z:${work//\//\\}\\flags"
export NIMBREL_WINE_RUN_LOG="$work/restarts.log"
# No pause between restarts: no real Wine server is on its way out here.
export NIMBREL_WINE_RUN_PAUSE=0

# The stand-in for `wine`: the first FAKE_WINE_TIMES runs of the test program end as
# FAKE_WINE_SAYS tells, later ones (and anything else) go to the real Wine.
real_wine=$(command -v wine)
cat >"$work/bin/wine" <<EOF
#!/usr/bin/env bash
if [ "\$1" = "$exe" ]; then
  count=\$(cat "$work/fake-count" 2>/dev/null || echo 0)
  if [ "\$count" -lt "\${FAKE_WINE_TIMES:-0}" ]; then
    echo \$((count + 1)) >"$work/fake-count"
    case "\$FAKE_WINE_SAYS" in
      start-failure) echo "wine client error:0: write: Connection reset by peer" >&2; exit 1 ;;
      loader-failure) echo "ShellExecuteEx failed: Internal error." >&2; exit 1 ;;
      loader-failure-said) echo "Application could not be started, or no application associated with the specified file."
        echo "ShellExecuteEx failed: Internal error." >&2; exit 1 ;;
      failed-then-signal) "$real_wine" "\$@"; ulimit -c 0; kill -SEGV \$\$ ;;
      silent-crash) exit 148 ;;
      signal-after-passing) "$real_wine" "\$@"; ulimit -c 0; kill -SEGV \$\$ ;;
      signal-while-running) echo "[ RUN      ] \${2#--gtest_filter=}"; ulimit -c 0; kill -SEGV \$\$ ;;
    esac
  fi
fi
exec "$real_wine" "\$@"
EOF
chmod +x "$work/bin/wine"

failed=0
passed=0
# expect pass|fail RESTARTS WHAT COMMAND...: the command's outcome and the number of
# restarts the runner logged for it, each from a clean start (no flags, no restarts).
expect() {
  local want=$1 want_restarts=$2 what=$3
  shift 3
  rm -f "$work/flags/"* "$work/fake-count"
  : >"$NIMBREL_WINE_RUN_LOG"
  local code=0
  "$@" >"$work/out" 2>"$work/err" || code=$?
  local got=pass restarts
  [ "$code" -eq 0 ] || got=fail
  restarts=$(wc -l <"$NIMBREL_WINE_RUN_LOG")
  if [ "$got" = "$want" ] && [ "$restarts" -eq "$want_restarts" ]; then
    echo "ok: $what: ${got}ed (exit code $code, $restarts restarts)"
    passed=$((passed + 1))
  else
    echo "not ok: $what: expected to ${want} after $want_restarts restarts;" \
      "${got}ed (exit code $code) after $restarts"
    echo "  its output:"
    tail -n 8 "$work/out" | sed 's/^/    /'
    echo "  the runner's messages:"
    tail -n 8 "$work/err" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
}
run_test() { "$wine_run" --googletest "$exe" "--gtest_filter=$1" --gtest_also_run_disabled_tests; }
list_tests() { "$wine_run" --googletest "$exe" --gtest_list_tests; }
list_tests_crashing() { NIMBREL_CRASH_WHILE_LISTING=$1 list_tests; }
with_fake_wine() {  # with_fake_wine SAYS TIMES COMMAND...
  local says=$1 times=$2
  shift 2
  PATH="$work/bin:$PATH" FAKE_WINE_SAYS=$says FAKE_WINE_TIMES=$times "$@"
}

expect pass 0 "a test that passes" run_test NoCrash.Passes
expect pass 0 "the listing of the tests" list_tests
for crash in StackOverflow IntegerDivideByZero FloatDivideByZero AccessViolation EndsWithStatusZero; do
  expect fail 0 "a test that crashes once ($crash)" run_test "Kinds/CrashOnce.Crashes/$crash"
done
for crash in StackOverflow EndsWithStatusZero; do
  expect fail 0 "a listing that crashes once ($crash)" list_tests_crashing "$crash"
done
expect fail 0 "a crash before the first line (status 148, no output)" \
  with_fake_wine silent-crash 1 run_test NoCrash.Passes
expect pass 1 "Wine meets a server on its way out once" \
  with_fake_wine start-failure 1 run_test NoCrash.Passes
expect pass 2 "Wine's loader gives up twice" \
  with_fake_wine loader-failure 2 run_test NoCrash.Passes
expect pass 1 "Wine's loader gives up once, saying so on standard output too" \
  with_fake_wine loader-failure-said 1 run_test NoCrash.Passes
expect fail 2 "Wine never starts the program" \
  with_fake_wine start-failure 3 run_test NoCrash.Passes
expect pass 1 "Wine dies of a signal once, after the program passed" \
  with_fake_wine signal-after-passing 1 run_test NoCrash.Passes
expect fail 2 "Wine dies of a signal after every pass" \
  with_fake_wine signal-after-passing 3 run_test NoCrash.Passes
expect fail 0 "Wine dies of a signal before the program's end" \
  with_fake_wine signal-while-running 1 run_test NoCrash.Passes

# A run with a failed case prints GoogleTest's PASSED line too: it is no pass, and Wine
# dying after it is no reason to run it again.
expect fail 0 "a run with a failed case, Wine dying after it" \
  with_fake_wine failed-then-signal 1 run_test 'NoCrash.Passes:NoCrash.Fails'

echo "check_crashes: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

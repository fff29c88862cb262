# Sourced by tests/e2e/scenarios.sh: the shared helpers of the end-to-end scenarios (the
# driver, checks, the programs and the stand-in, the batch log, figures).
failures=0
check() {  # check DESCRIPTION CONDITION...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
has() { grep -qE "$1" <<<"$out"; }  # has REGEX: the last driver output holds a matching line
# has_title TEXT: a wait for the title TEXT succeeded, or the title read TEXT.
has_title() { grep -qF "title [$1]" <<<"$out"; }
# title_now TEXT: the last reading of the title (the command title) was TEXT.
title_now() { grep -qxF "title [$1]" <<<"$out"; }

# drive WORDS...: runs the driver; its output goes to $out and, indented, to the log. A
# driver that prints nothing at all (it flushes after every command) did not start or
# died: its exit code and Wine's messages then go to the log.
out=
drive() {
  out=$(wine "$driver" "$@" 2>"$work/driver-stderr.txt" | tr -d '\r'; exit "${PIPESTATUS[0]}")
  local code=$?
  sed 's/^/  | /' <<<"$out"
  if [ -z "$out" ]; then
    echo "  | (no driver output; exit code $code)"
    sed 's/^/  | stderr: /' "$work/driver-stderr.txt"
  fi
}

millis() { echo $(($(date +%s%N) / 1000000)); }

figures=()
figure() { figures+=("figure: $*"); echo "figure: $*"; }

# ---- the programs -------------------------------------------------------------------

program=
# unix_pid_of EXE FALLBACK: the Unix process that runs the Windows program EXE. The `wine`
# launcher stays behind as start.exe and the program runs as a process of its own, so it is
# found by its command line (the exe's Windows path) in this session's prefix: the newest
# such process, or FALLBACK when there is none.
unix_pid_of() {
  local winexe proc pid newest=0 newest_start=0 start
  winexe=$(winepath -w "$1" 2>/dev/null)
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    # A process may end between the listing and the reading: say nothing of it.
    [ "$({ tr '\0' '\n' <"$proc/cmdline"; } 2>/dev/null | head -n 1)" = "$winexe" ] || continue
    { tr '\0' '\n' <"$proc/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    start=$(awk '{ sub(/^.*\) /, ""); print $20 }' "$proc/stat" 2>/dev/null)
    if [ -n "$start" ] && [ "$start" -ge "$newest_start" ]; then
      newest=$pid
      newest_start=$start
    fi
  done
  [ "$newest" -ne 0 ] && echo "$newest" || echo "$2"
}
program_unix_pid() { unix_pid_of "$exe" "$1"; }

start_program() {
  wine "$exe" >/dev/null 2>&1 &
  program=$!
}

# await_exit PID TENTHS: waits up to TENTHS tenths of a second for the child PID to end,
# and ends it after that; sets $ended_code to its exit code, 124 when it had to be ended.
ended_code=
await_exit() {
  local i
  for ((i = 0; i < $2; i++)); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      ended_code=$?
      return
    fi
    sleep 0.1
  done
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  ended_code=124
}

# stop_program HOW: "close" (WM_CLOSE) or "exit" (the Exit command); sets $exit_code.
exit_code=
stop_program() {
  exit_code=124
  [ -n "$program" ] || return
  if [ "$1" = exit ]; then drive command 101 >/dev/null; else drive close >/dev/null; fi
  await_exit "$program" 300
  exit_code=$ended_code
  program=
}

standin_pid=
log=
# start_standin NAME [OPTIONS]: the stand-in with its batch log $work/standin-NAME.log.
start_standin() {
  log=$work/standin-$1.log
  shift
  rm -f "$log"
  wine "$standin" --log "$(winepath -w "$log" 2>/dev/null)" "$@" >/dev/null 2>&1 &
  standin_pid=$!
  drive wait-simulator 30 >/dev/null
}

stop_standin() {
  [ -n "$standin_pid" ] || return
  wine "$driver" control 5 0 >/dev/null 2>&1
  await_exit "$standin_pid" 100
  standin_pid=
}

finish() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null
  wine_session_stop
}

# What the module received, one record per line (the log is written with CR LF).
received() { tr -d '\r' <"$log"; }
count_received() { received | grep -cE "$1"; }
body_then_command() {
  received | grep -A1 '^write offset=0xC808 size=1016 ' | grep -x 'write offset=0xC800 size=2 data=0100' >/dev/null
}
# wait_received REGEX [SECONDS]: until the log holds a matching line.
wait_received() {
  local i
  for i in $(seq 1 $((${2:-10} * 10))); do
    received | grep -E "$1" >/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# wait_restarted SECONDS: until the stand-in's newest window has received two batches
# (so the program found the new window and works with it).
wait_restarted() {
  local i
  for i in $(seq 1 $(($1 * 10))); do
    [ "$(received | grep -c '^window ')" -ge 2 ] &&
      [ "$(received | awk '/^window /{n=0} /^batch .*answer=1/{n++} END{print n+0}')" -ge 2 ] && return 0
    sleep 0.1
  done
  return 1
}

appdata() {
  find "$WINEPREFIX/drive_c/users" -maxdepth 3 -type d -path '*/AppData/Roaming' 2>/dev/null | head -n 1
}
settings_file() { echo "$(appdata)/Nimbrel/Nimbrel.ini"; }

title_base="Cumora: "
t_not_connected="${title_base}Not connected to Vorlink"
t_not_answering="${title_base}Simulator not answering"
t_aircraft="${title_base}Local weather at aircraft"
t_aircraft_global="${title_base}Local weather at aircraft (GLOBAL)"
t_global="${title_base}Global weather"
t_location="${title_base}Local weather at location"
t_no_weather="${title_base}No weather to show!"
t_station() { echo "${title_base}Local weather at station  ICAO=$1"; }
station_caption="Edit Station (blank=User, GLOB=Global)"

# ---- figures ------------------------------------------------------------------------

# cpu_us PID: CPU time of a process, all its threads, in microseconds: from the
# scheduler's nanosecond counters where the kernel keeps them, else from the 10 ms
# ticks of /proc/PID/stat.
cpu_us() {
  if [ -r "/proc/$1/schedstat" ]; then
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%d\n", ns / 1000 }'
  else
    awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%d\n", ($12 + $13) * 1000000 / hz }' \
      "/proc/$1/stat"
  fi
}

batches() { wine "$driver" control 9 0 2>/dev/null | tr -d '\r' | sed -n 's/^control 9 0 answer //p'; }

# measure LABEL SECONDS: CPU per refresh of the running program over SECONDS; the
# refreshes are counted as the batches the stand-in received meanwhile.
measure() {
  local pid us0 b0 us1 b1 n
  pid=$(program_unix_pid "$program")
  b0=$(batches)
  us0=$(cpu_us "$pid")
  sleep "$2"
  us1=$(cpu_us "$pid")
  b1=$(batches)
  n=$((b1 - b0))
  [ "$n" -gt 0 ] || n=1
  figure "$(awk -v l="$1" -v n="$n" -v us=$((us1 - us0)) 'BEGIN {
    printf "CPU per refresh, %s: %.2f ms (%.1f ms over %d refreshes)", l, us / n / 1000, us / 1000, n }')"
}

# vm_rss_kb: resident memory of the program's Unix process, in kB.
vm_rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$(program_unix_pid "$program")/status" 2>/dev/null; }
mb() { awk -v kb="${1:-0}" 'BEGIN { printf "%.1f MB", kb / 1024 }'; }

# ---- the report service stand-in and the stations' blocks (98-follow, 99-station_weather)

report_corpus=$root/data/metar/awc-2014-09-26.csv
report_service_python=/usr/bin/python3

# The native nimbrel-weather (fast), else the Windows one under Wine.
weather_tool() {
  local native=${NIMBREL_NATIVE_BUILD:-$root/build/native}/nimbrel-weather
  if [ -x "$native" ]; then
    "$native" "$@"
  else
    wine "$build/nimbrel-weather.exe" "$@" 2>/dev/null | tr -d '\r'
  fi
}

report_service_pid=
report_service_port=
report_service_log=
report_service_start() {
  local dir=$1 i
  report_service_log=$dir/service.log
  rm -f "$dir/service.port"
  "$report_service_python" "$root/tools/report_service/report_service.py" --port 0 --port-file "$dir/service.port" \
    --log "$report_service_log" --shift-to-now --max-seconds 900 &
  report_service_pid=$!
  for i in $(seq 1 100); do
    [ -s "$dir/service.port" ] && break
    sleep 0.1
  done
  report_service_port=$(cat "$dir/service.port" 2>/dev/null)
  [ -n "$report_service_port" ]
}

report_service_stop() {
  [ -n "$report_service_pid" ] || return
  kill "$report_service_pid" 2>/dev/null
  wait "$report_service_pid" 2>/dev/null
  report_service_pid=
}

# report_service_get PATH: the body of a GET to the service (control or data).
report_service_get() {
  "$report_service_python" -c 'import sys, urllib.request
try:
    print(urllib.request.urlopen(sys.argv[1], timeout=10).read().decode("ascii", "replace"), end="")
except Exception as e:
    print("error:", e)' "http://127.0.0.1:$report_service_port$1"
}
report_service_mode() { report_service_get "/control?mode=$1" >/dev/null; }

# ---- the model service stand-in (99-winds): the grib filter's answers from a synthetic world

model_service_pid=
model_service_port=
model_service_log=
model_service_start() {
  local dir=$1 i
  model_service_log=$dir/model.log
  rm -f "$dir/model.port"
  "$report_service_python" "$root/tools/model_service/model_service.py" --port-file "$dir/model.port" \
    --log "$model_service_log" --max-seconds 900 &
  model_service_pid=$!
  for i in $(seq 1 100); do
    [ -s "$dir/model.port" ] && break
    sleep 0.1
  done
  model_service_port=$(cat "$dir/model.port" 2>/dev/null)
  [ -n "$model_service_port" ]
}
model_service_stop() {
  [ -n "$model_service_pid" ] || return
  kill "$model_service_pid" 2>/dev/null
  wait "$model_service_pid" 2>/dev/null
  model_service_pid=
}
model_service_mode() {
  "$report_service_python" -c 'import sys, urllib.request
urllib.request.urlopen(sys.argv[1], timeout=10).read()' "http://127.0.0.1:$model_service_port/control?mode=$1"
}
# The program's WindsSource for the stand-in: the public filter's query on 127.0.0.1.
model_service_source() {
  printf 'http://127.0.0.1:%s/cgi-bin/filter_gfs_0p25_1hr.pl?dir=%%2Fgfs.{date}%%2F{hour}%%2Fatmos' "$model_service_port"
  printf '&file=gfs.t{hour}z.pgrb2.0p25.f{fhour}&var_HGT=on&var_RH=on&var_TMP=on&var_UGRD=on&var_VGRD=on{levels}'
  printf '&subregion=&toplat={north}&leftlon={west}&rightlon={east}&bottomlat={south}'
}

# The identifier's four bytes as the stand-in's control argument, the first in the low byte.
icao_argument() {
  local icao=$1 value=0 i c
  for ((i = ${#icao} - 1; i >= 0; i--)); do
    c=$(printf '%d' "'${icao:i:1}")
    value=$((value * 256 + c))
  done
  echo "$value"
}

# station_block_dump ICAO: the station's block as the stand-in holds it now (control 17), stamp and all.
station_block_dump() {
  drive control 17 "$(icao_argument "$1")" >/dev/null
  received | grep "^station $1 " | tail -n 1 | sed 's/^station [A-Z0-9]* //'
}

# station_block_hex ICAO: the 2048 hex digits of the station's block as the stand-in holds it.
station_block_hex() { station_block_dump "$1" | sed -n 's/.*block=\([0-9A-Fa-f]*\)$/\1/p'; }

written_count() { count_received '^written '; }

# no_write_since COUNT SECONDS: no write beyond the COUNT the log held (written_count) comes
# within SECONDS: a write that must not come is waited for as long as the program's own pace
# would need to make it.
no_write_since() {
  local i
  for i in $(seq 1 $(($2 * 10))); do
    [ "$(written_count)" -gt "$1" ] && return 1
    sleep 0.1
  done
  [ "$(written_count)" -eq "$1" ]
}

# service_fields DIR ICAO...: the blocks shown in DIR/block-ICAO.txt hold the surface wind,
# QNH, temperature and lowest cloud base that the service itself decoded from each report (the
# corpus's decoded columns), not merely what our own merge makes of it; the result in $out.
service_fields() {
  local dir=$1
  shift
  out=$("$report_service_python" "$root/tests/e2e/service_fields.py" "$report_corpus" "$dir" "$@")
}

# set_report_source TEMPLATE: the ReportSource line of the settings file (following is off).
set_report_source() {
  local ini
  ini=$(settings_file)
  "$report_service_python" - "$ini" "$1" <<'EOF'
import sys
path, source = sys.argv[1], sys.argv[2]
text = open(path, newline="").read()
lines = [("ReportSource=" + source + "\r\n") if line.startswith("ReportSource=") else line
         for line in text.splitlines(keepends=True)]
open(path, "w", newline="").write("".join(lines))
EOF
}

# The lists of a show output without the Station list: the place (identifier, position,
# elevation) is the module's own, not the report's, and a report gives no runways.
weather_lists_only() { sed '/^Station\t/,$d'; }

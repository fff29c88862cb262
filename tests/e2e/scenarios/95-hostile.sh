# A scenario of tests/e2e/scenarios.sh (sourced by it).
# nimbrel.exe against the stand-in's hostile mode (tools/module_standin/README.md), checked
# from outside, with the user choosing File > Refresh three times a second all along. Length by environment: NIMBREL_HOSTILE_BATCHES (300), NIMBREL_HOSTILE_SEED (1).

# Batches the stand-in received since its hostile mode was last switched on.
hostile_batches() {
  received | awk '/^control 12 [1-9]/ { on = 1; n = 0 } /^control 12 0$/ { on = 0 } on && /^batch / { n++ }
    END { print n + 0 }'
}

# The write records the program sent: every "write" line of the log that belongs to a
# batch the program wrote. A batch whose line ends "hostile resent" is the program's retry
# of a section the stand-in itself spoilt (its records are partly the stand-in's), so its
# lines are left out; the program wrote the same records once before, in a counted batch.
program_write_records() { received | awk '/^batch / { resent = / resent$/ } /^write / && !resent'; }

# printable_reading WHERE: reads the title and every visible cell once; a reading with
# bytes other than printable ASCII goes to $cells_file under WHERE, and fails.
printable_reading() {
  local out
  out=$(wine "$driver" check-printable 1000 2>/dev/null | tr -d '\r')
  grep -q '^bad ' <<<"$out" || return 0
  { echo "$1:"; grep '^bad ' <<<"$out"; } >>"$cells_file"
  return 1
}

# hostile_off: hostile mode off, asked again while the stand-in does not answer (a hostile
# hang or restart may be holding its window when it is asked).
hostile_off() {
  local try
  for try in 1 2 3 4 5; do
    drive control 12 0
    has '^control 12 0 answer 1$' && return 0
    sleep 1
  done
  return 1
}

scenario_hostile() {
  local target=${NIMBREL_HOSTILE_BATCHES:-300} seed=${NIMBREL_HOSTILE_SEED:-1}
  local limit=$((target * 3 + 120))  # seconds: the run ends here even short of its batches
  start_standin hostile --tick-ms 1000
  start_program
  drive wait-title "$t_aircraft" 30
  check "connected before the module turns hostile" has_title "$t_aircraft"
  local rss_start
  rss_start=$(vm_rss_kb)

  # WM_NULL every 500 ms from a second program, all through the run.
  local stop_file=$work/hostile-probe.stop probe_file=$work/hostile-probe.txt cells_file=$work/hostile-cells.txt
  rm -f "$stop_file"
  : >"$cells_file"
  wine "$driver" probe-responsive $((limit + 60)) 500 3000 "$(winepath -w "$stop_file" 2>/dev/null)" \
    >"$probe_file" 2>/dev/null &
  local prober=$!
  # A user choosing File > Refresh again and again, besides the refresh each second: the
  # hostile module meets the program's batches several times as often.
  local presses_file=$work/hostile-presses.txt
  wine "$driver" press-every 300 $((limit + 60)) "$(winepath -w "$stop_file" 2>/dev/null)" alt+f r \
    >"$presses_file" 2>/dev/null &
  local presser=$!
  drive control 12 "$seed"
  check "hostile mode on, seed $seed" has "^control 12 $seed answer 1$"

  # Until enough hostile batches: the cells read now and then, the process watched.
  local started=$SECONDS n=0 samples=0 bad_samples=0
  while :; do
    n=$(hostile_batches)
    [ "$n" -ge "$target" ] && break
    [ $((SECONDS - started)) -ge "$limit" ] && break
    kill -0 "$program" 2>/dev/null || break
    samples=$((samples + 1))
    printable_reading "at $((SECONDS - started)) s, hostile batch $n" || bad_samples=$((bad_samples + 1))
    sleep 1
  done
  local elapsed=$((SECONDS - started))
  touch "$stop_file"
  wait "$prober"
  wait "$presser"
  local presses
  presses=$(tr -d '\r' <"$presses_file" | sed -n 's/^pressed \([0-9]*\) rounds.*/\1/p')
  check "at least $target hostile batches (got $n in $elapsed s)" test "$n" -ge "$target"
  check "the process is alive after $n hostile batches" kill -0 "$program"
  local rss_end
  rss_end=$(vm_rss_kb)

  local probe probes slow longest stall
  probe=$(tr -d '\r' <"$probe_file")
  sed 's/^/  | /' <<<"$probe"
  read -r probes slow longest stall < <(awk '/^probes / { for (i = 1; i < NF; i++) v[$i] = $(i + 1)
    print v["probes"], v["slow"], v["longest-ms"], v["longest-stall-ms"] }' <<<"$probe")
  check "the main window answered WM_NULL within 3 s at every probe, every 500 ms ($probes probes, ${slow:-?} slow, longest stall ${stall:-?} ms)" \
    test "${probes:-0}" -gt 0 -a "${slow:-1}" -eq 0

  local writes
  writes=$(program_write_records | wc -l)
  check "no write record sent without an edit ($writes in batches the program wrote; $(count_received ' resent$') resent spoilt batches left out)" \
    test "$writes" -eq 0
  program_write_records | sort | uniq -c | sort -rn | head -n 5 | sed 's/^/  | /'

  check "every visible cell and the title printable ASCII at the aircraft ($bad_samples of $samples readings with other bytes)" \
    test "$bad_samples" -eq 0
  head -n 20 "$cells_file" | sed 's/^/  | /'

  local plans kind missing= counts=
  plans=$(received | grep '^hostile ')
  for kind in fault=answer fault=late fault=no-copy fault=record-field fault=past-terminator fault=restart \
    fault=hang content=random content=structured content=model stamp=frozen stamp=always stamp=zero; do
    grep -q " $kind" <<<"$plans" || missing="$missing $kind"
  done
  check "every hostile behaviour came${missing:+ (missing:$missing)}" test -z "$missing"
  counts=$(grep -o ' fault=[a-z-]*' <<<"$plans" | sort | uniq -c | awk '{ printf "%s%s %d", n++ ? ", " : "", substr($2, 7), $1 }')

  # At a station the title names the block's identifier: the same kind of hostile blocks,
  # with plain answers (mask 7: random and structured blocks, stamp rules), read there.
  local title_samples=0 title_bad=0 deadline
  hostile_off
  drive wait-title "$t_aircraft" 30
  drive key Station 0 enter + dialog "$station_caption" 20 1043=EGLL ok + wait-title "$(t_station EGLL)" 10
  check "at a station (EGLL) for the title" has_title "$(t_station EGLL)"
  drive control 13 7 + control 12 "$seed"
  rm -f "$stop_file"
  wine "$driver" press-every 300 120 "$(winepath -w "$stop_file" 2>/dev/null)" alt+f r >/dev/null 2>&1 &
  presser=$!
  # At least 45 readings over at least 45 batches.
  deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$title_samples" -ge 45 ] && [ "$(hostile_batches)" -ge 45 ] && break
    title_samples=$((title_samples + 1))
    printable_reading "at a station" || title_bad=$((title_bad + 1))
  done
  local station_batches
  station_batches=$(hostile_batches)
  touch "$stop_file"
  wait "$presser"
  hostile_off
  drive control 13 1023
  check "the title and every visible cell printable ASCII at a station ($title_bad of $title_samples readings with other bytes, $station_batches hostile batches)" \
    test "$title_bad" -eq 0 -a "$title_samples" -ge 45 -a "$station_batches" -ge 45
  grep -A3 '^at a station' "$cells_file" | grep '^bad' | sort | uniq -c | sort -rn | head -n 8 | sed 's/^/  | /'

  drive no-box "Nimbrel Error" 100 + title
  check "no error box opened" has '^no window '
  check "the main window is there" has '^title \['
  figure "hostile module: $n batches in $elapsed s (seed $seed; File > Refresh pressed ${presses:-?} times besides the refresh each second): $counts"
  figure "hostile module: WM_NULL every 500 ms: $probes probes, longest wait ${longest:-?} ms (time-out 3000), ${slow:-?} unanswered, longest stall ${stall:-?} ms"
  figure "hostile module: resident memory at start $(mb "$rss_start"), at end $(mb "$rss_end")"
  stop_program close
  check "exit code 0 after the hostile module (got $exit_code)" test "$exit_code" -eq 0
  stop_standin
}

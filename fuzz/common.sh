# Shared by run-short and run-long: runs one target and prints its figures.
# Sourced; expects to be in the repository root. VYR_FUZZ_BUILD names the
# build dir (default build-fuzz).
FUZZ_BUILD=${VYR_FUZZ_BUILD:-build-fuzz}
fuzz_targets() { ls fuzz/targets | sed 's/\.cpp$//'; }

# fuzz_one TARGET SECONDS [MAX_RUNS]: fuzzes TARGET, new inputs kept in
# $FUZZ_BUILD/corpus/TARGET (the seeds in fuzz/corpus are only read), crashes
# in $FUZZ_BUILD/artifacts/TARGET/. Returns libFuzzer's status.
fuzz_one() {
  local t=$1 secs=$2 runs=${3:-}
  local work=$FUZZ_BUILD/corpus/$t art=$FUZZ_BUILD/artifacts/$t/ log=$FUZZ_BUILD/logs/$t.log
  mkdir -p "$work" "$art" "$FUZZ_BUILD/logs"
  local extra=()
  if [ -n "$runs" ]; then extra+=(-runs="$runs"); fi
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    nice -n 10 "$FUZZ_BUILD/fuzz/fuzz_$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
      -max_len=4096 -dict="fuzz/dict/$t.dict" -artifact_prefix="$art" -print_final_stats=1 \
      "${extra[@]}" "$work" "fuzz/corpus/$t" >"$log" 2>&1
}

# One summary line from a target's log.
fuzz_summary() {
  local t=$1 log=$FUZZ_BUILD/logs/$1.log
  local execs secs cov ft
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  printf '%-20s %12s execs %6ss  cov %5s  ft %6s\n' "$t" "${execs:-?}" "${secs:-?}" "${cov:-?}" "${ft:-?}"
}

# fuzz_all PARALLEL SECONDS [MAX_RUNS] -- TARGET...: at most PARALLEL targets at
# a time; prints each summary and returns 1 if any target failed.
fuzz_all() {
  local parallel=$1 secs=$2 runs=$3
  shift 3
  local failed=0 t
  mkdir -p "$FUZZ_BUILD/logs"
  for t in "$@"; do
    rm -f "$FUZZ_BUILD/logs/$t.status"
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    ( if fuzz_one "$t" "$secs" "$runs"; then echo 0; else echo $?; fi >"$FUZZ_BUILD/logs/$t.status" ) &
  done
  wait
  for t in "$@"; do
    if [ "$(cat "$FUZZ_BUILD/logs/$t.status" 2>/dev/null)" != 0 ]; then
      failed=1
      echo "FAIL $t: see $FUZZ_BUILD/logs/$t.log and $FUZZ_BUILD/artifacts/$t/" >&2
      grep -m 5 -E 'ERROR:|runtime error|fuzz check failed|uncaught|deadly signal' "$FUZZ_BUILD/logs/$t.log" >&2 || true
    fi
    fuzz_summary "$t"
  done
  return $failed
}

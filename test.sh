#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the whole test suite with CTest.
#   ./test.sh          plain build (build/)
#   ./test.sh --asan   AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   ./test.sh --tsan   ThreadSanitizer (build-tsan/)
#   ./test.sh --shuffle  the plain build's test executables, each run whole in
#                      one process, shuffled and repeated, so state that leaks
#                      from one test into the next fails (VYR_SHUFFLE_SEED fixes the order)
# Extra arguments after the mode go to ctest (for example -R Routine).
# VYR_WERROR=1 in the environment builds with warnings as errors (CI).
set -euo pipefail
cd "$(dirname "$0")"

mode=plain
if [ "${1:-}" = "--asan" ]; then mode=asan; shift; fi
if [ "${1:-}" = "--tsan" ]; then mode=tsan; shift; fi
if [ "${1:-}" = "--shuffle" ]; then mode=shuffle; shift; fi

scripts/install-deps

# Sanitizer builds skip the benchmarks (their figures mean nothing there) and
# keep line tables only, which is all a sanitizer report needs.
extra=()
case "$mode" in
  plain|shuffle) dir=build; sanitize=none ;;
  asan) dir=build-asan; sanitize=address; extra=(-DVYR_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG") ;;
  tsan) dir=build-tsan; sanitize=thread; extra=(-DVYR_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG") ;;
esac

# ThreadSanitizer runs the suites whose code crosses threads (worker pool and
# main-thread queue, HTTP and WebSocket threads, downloads, the system-service
# queues and device channel, libmpv's callbacks); the rest is single-threaded.
tsan_suites=(engine content_net danmu tools_download service device media feed_net)
targets=()
ctest_filter=()
if [ "$mode" = tsan ]; then
  for s in "${tsan_suites[@]}"; do targets+=(--target "${s}_tests"); done
  ctest_filter=(-L "^($(IFS='|'; echo "${tsan_suites[*]}"))\$")
fi

# Passed every time, so an earlier VYR_WERROR=1 run does not stay cached.
werror=OFF
if [ "${VYR_WERROR:-0}" = 1 ]; then werror=ON; fi

jobs=$(nproc)
cmake -S . -B "$dir" -G Ninja -DVYR_SANITIZE="$sanitize" -DVYR_WERROR="$werror" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
# Mesa's software driver is dlopen'ed by EGL and unloaded at exit, so what it
# still holds then reads as a leak from an unknown module (and sanitizer
# reports in it lose their module name). Loaded up front it stays.
if [ "$mode" = asan ] || [ "$mode" = tsan ]; then
  dri=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
  if [ -n "$dri" ]; then export LD_PRELOAD="$dri${LD_PRELOAD:+:$LD_PRELOAD}"; fi
fi
# The software rasteriser's own threads synchronise in ways ThreadSanitizer
# cannot see (the driver is not instrumented): draw on the calling thread.
if [ "$mode" = tsan ]; then export LP_NUM_THREADS=0; fi
# No sound card in tests; real GL through the offscreen driver.
export SDL_AUDIODRIVER=dummy
cd "$dir"
if [ "$mode" = shuffle ]; then
  seed="${VYR_SHUFFLE_SEED:-$(( $(date +%s) % 100000 ))}"
  echo "test.sh: shuffled repeat, seed $seed (VYR_SHUFFLE_SEED=$seed repeats this order)"
  # From the folder CTest runs them in, so relative fixture paths hold.
  cd tests
  # Left out: the stress tests run whole programs in child processes (nothing
  # of theirs stays in the test process, and twice over they cost minutes).
  left_out="stress_tests"
  echo "test.sh: left out of the shuffled repeat: $left_out"
  ls ./*_tests | grep -v -x -F -f <(for k in $left_out; do echo "./$k"; done) | xargs -P "$jobs" -I{} sh -c \
    'out=$(mktemp); if "$1" --gtest_shuffle --gtest_repeat=2 --gtest_random_seed="$2" --gtest_brief=1 >"$out" 2>&1;
     then echo "passed $1"; rm -f "$out"; else echo "FAILED $1 (seed $2):"; tail -n 60 "$out"; rm -f "$out"; exit 1; fi' \
    _ {} "$seed"
  exit $?
fi
ctest --output-on-failure -j "$jobs" "${ctest_filter[@]}" "$@"

#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for SECONDS (default 300),
# a few at a time. New inputs go to build-fuzz/corpus/<name>; crashes to
# build-fuzz/crashes/: commit a crash input to tests/fuzz_corpus/<name>/ with
# the fix, so ctest keeps replaying it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
jobs=${FUZZ_JOBS:-4}
bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKEL_LIBFUZZER=ON -DKEL_BUILD_TESTS=OFF -DKEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz
mkdir -p build-fuzz/corpus build-fuzz/crashes build-fuzz/logs
# Undefined behaviour is a failure like a crash, with its stack.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
run_one() {
  local target=$1 seconds=$2 name=${1#fuzz_}
  local seeds=tests/fuzz_corpus/$name
  mkdir -p "build-fuzz/corpus/$name"
  [ -d "$seeds" ] || seeds=
  if "build-fuzz/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
      -artifact_prefix="build-fuzz/crashes/$name-" "build-fuzz/corpus/$name" $seeds \
      > "build-fuzz/logs/$name.log" 2>&1; then
    echo "$name: nothing found ($(grep -o 'Done [0-9]* runs' "build-fuzz/logs/$name.log"))"
  else
    echo "$name: FOUND A FAILURE, see build-fuzz/logs/$name.log and build-fuzz/crashes/"
    return 1
  fi
}
export -f run_one
ls build-fuzz/fuzz | grep '^fuzz_' | xargs -P "$jobs" -I{} bash -c "run_one {} $seconds"

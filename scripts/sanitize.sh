#!/usr/bin/env bash
# The sanitizer job: the unit and end-to-end tests built with ASan and UBSan,
# the status screen and its clock thread built with TSan, then every fuzz
# target for a short while (FUZZ_SECONDS, default 30) on its corpus and seeds.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh" >/dev/null   # the packages the build needs
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
build="$root/build-asan"
start=$(date +%s)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKORVEX_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
built=$(date +%s)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j "$jobs"
tested=$(date +%s)
bash "$root/scripts/sanitize_thread.sh"
threads=$(date +%s)
bash "$root/scripts/fuzz_all.sh" "${FUZZ_SECONDS:-30}" "$jobs"
echo "sanitizer job: build $((built - start)) s, tests $((tested - built)) s," \
  "thread tests $((threads - tested)) s, fuzzing $(( $(date +%s) - threads )) s"

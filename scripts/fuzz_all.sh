#!/usr/bin/env bash
# Builds every fuzz target (clang, ASan, UBSan) and runs each for SECONDS on
# its corpus and seeds, JOBS targets at a time:
#   bash scripts/fuzz_all.sh SECONDS [JOBS]
# Corpora grow in build-fuzz/corpus/NAME; a crash leaves its input in
# build-fuzz/crashes/NAME and makes the script fail. Logs: build-fuzz/logs/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:?usage: fuzz_all.sh SECONDS [JOBS]}
cores=${JOBS:-$(nproc 2>/dev/null || echo 2)}
jobs=${2:-$cores}
command -v clang++ >/dev/null || { sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo;
  $sudo apt-get update -qq; DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang; }
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DKORVEX_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$cores" >/dev/null
mkdir -p "$build/logs"
names=$(for source in "$root"/fuzz/*_fuzz.cpp; do basename "$source" _fuzz.cpp; done)

run_one() {
  local name=$1 corpus="$build/corpus/$1" crashes="$build/crashes/$1"
  mkdir -p "$corpus" "$crashes"
  local args=("$corpus")
  [ -d "$root/fuzz/seeds/$name" ] && args+=("$root/fuzz/seeds/$name")
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$crashes/" -print_final_stats=1 "${args[@]}" \
    > "$build/logs/$name.log" 2>&1
}

start=$(date +%s)
pids=() failed=()
declare -A target_of
for name in $names; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$name" &
  target_of[$!]=$name
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed+=("${target_of[$pid]}")
done
for name in $names; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$name.log" | grep -o '[0-9]*$' || echo "?")
  printf '%-18s %8s runs  %s\n' "$name" "$runs" "$(find "$build/corpus/$name" -mindepth 1 -maxdepth 1 ! -name '.*' | wc -l) in corpus"
done
echo "fuzzing took $(( $(date +%s) - start )) s (${seconds} s per target, ${jobs} at a time)"
if [ ${#failed[@]} -gt 0 ]; then
  for name in "${failed[@]}"; do echo "FAILED: $name (see $build/logs/$name.log)"; tail -30 "$build/logs/$name.log"; done
  exit 1
fi

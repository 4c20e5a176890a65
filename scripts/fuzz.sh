#!/usr/bin/env bash
# Builds the fuzz targets with clang, ASan and UBSan, and runs one of them.
#   bash scripts/fuzz.sh                 lists the targets
#   bash scripts/fuzz.sh NAME [SECONDS]  runs NAME_fuzz (default 300 s)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
command -v clang++ >/dev/null || { sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo;
  $sudo apt-get update -qq; $sudo apt-get install -y -qq clang; }
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DKORVEX_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do basename "$source" _fuzz.cpp; done
  exit 0
fi
target="$1_fuzz"
seconds="${2:-300}"
cmake --build "$build" -j "$(nproc)" --target "$target" >/dev/null
corpus="$build/corpus/$1"
mkdir -p "$corpus"
seeds="$root/fuzz/seeds/$1"
args=("$corpus")
[ -d "$seeds" ] && args+=("$seeds")
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${args[@]}"

#!/usr/bin/env bash
# Times our explode and unshrink against Debian's `unzip -p` on the same
# large members, and reports unreduce's throughput (unzip has no unreduce).
#   bash bench/zip_methods.sh [SIZE_MB]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
size_mb="${1:-10}"
build="$root/build-bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j4 --target zip_bench >/dev/null
cp "$build/bench/zip_bench" "$work/zip_bench"

# A text of SIZE_MB from the system's headers: what old archivers packed.
(set +o pipefail; find /usr/include -name '*.h' -type f -print0 | sort -z |
  xargs -0 cat 2>/dev/null | head -c $((size_mb * 1000000)) > "$work/BIG.TXT")
python3 "$root/bench/make_old_zips.py" "$work/BIG.TXT" "$work"
for z in big-shrink big-implode; do
  unzip -tq "$work/$z.zip" >/dev/null || { echo "unzip rejects $z.zip"; exit 1; }
done

best_of() {  # best wall time of 5 runs of a command, in seconds
  local best=""
  for _ in 1 2 3 4 5; do
    local t0 t1
    t0=$(date +%s.%N); "$@" >/dev/null; t1=$(date +%s.%N)
    local t; t=$(echo "$t1 - $t0" | bc)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

echo "member: BIG.TXT, $(stat -c %s "$work/BIG.TXT") bytes"
for z in big-shrink big-implode; do
  ours=$(best_of "$work/zip_bench" 1 "$work/$z.zip")
  theirs=$(best_of unzip -p "$work/$z.zip")
  printf '%-12s ours %6.3f s   unzip -p %6.3f s   (ours includes process start and reading the archive)\n' \
    "$z" "$ours" "$theirs"
done
"$work/zip_bench" 5 "$work/big-shrink.zip" "$work/big-implode.zip"

fixtures="$root/../shared/fixtures"
if [ -d "$fixtures" ]; then
  echo "unreduce (largest reduce fixtures, 200 passes in one process):"
  "$work/zip_bench" 200 "$fixtures"/real/zip/sharpcompress-Zip.reduce[1-4].zip
else
  echo "fixtures absent: no unreduce figures"
fi

#!/usr/bin/env bash
# FILE_ID.DIZ out of COUNT ZIP archives: one FILELIST run of krvxw on an area
# that holds them all (every file without description, so every archive is
# read), against running `unzip -p ARCHIVE FILE_ID.DIZ` once per archive.
#   bash bench/zip_diz.sh [COUNT]     (RUNS=5 rounds, KEEP_WORK=1 keeps the work dir)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
count="${1:-2000}"
build="$root/build-bench"
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j8 --target krvxw >/dev/null

mkdir -p "$work/files" "$work/tmp"
# Archives as uploads come: a program, a text or two, the FILE_ID.DIZ last.
python3 - "$work/files" "$count" <<'PY'
import os, random, sys, zipfile
out, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(1)
words = [w.strip() for w in open('/usr/share/dict/words')] if os.path.exists('/usr/share/dict/words') else \
        ['alpha', 'beta', 'gamma', 'delta', 'tool', 'disk', 'board', 'file', 'util', 'game']
for i in range(count):
    with zipfile.ZipFile(os.path.join(out, 'F%05d.ZIP' % i), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('PROGRAM.EXE', bytes(rng.getrandbits(8) for _ in range(30000)))
        z.writestr('README.TXT', ' '.join(rng.choice(words) for _ in range(3000)))
        z.writestr('FILE_ID.DIZ', 'Tool %d\r\n%s\r\n' % (i, ' '.join(rng.choice(words) for _ in range(8))))
PY
cat > "$work/krvx.ctl" <<'CTL'
CTL.FILEAREA_CTL    "filearea.ctl"
LOG.LOGFILE         "korvex.log"
LOG.MODULE.KORVEX    + -  + -  + -  - -  - -  - -
ARC.TMP_DIR         "tmp/"
ARC.FILE_ID_DIZ     "FILE_ID.DIZ"
BBS.FILES_BBS       "FILES.BBS"
BBS.FILES_IGNORE    "FILES.*"
CTL
cat > "$work/filearea.ctl" <<'CTL'
FileArea Bench
        Desc            Benchmark
        Download        files/
        ACS             Normal
End FileArea
CTL

# Medians of RUNS rounds after one warm-up round; krvxw and the unzip loop
# alternate, so that a busy moment of the machine falls on both. Times come
# from bash's own clock: a `date` process in the timed span would add its
# start-up to every run.
runs="${RUNS:-5}"
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
time_krvxw() {
  rm -f "$work"/files/FILES.* "$work/backup.bbs"
  : > "$work/files/FILES.BBS"
  cd "$work"
  local t0=${EPOCHREALTIME/,/.}
  "$build/krvxw" filelist -nolst >/dev/null
  local t1=${EPOCHREALTIME/,/.}
  cd "$root"
  krvxw_times+=("$(echo "$t1 - $t0" | bc)")
}
time_unzip() {
  local t0=${EPOCHREALTIME/,/.}
  for z in "$work"/files/F*.ZIP; do unzip -p "$z" FILE_ID.DIZ >/dev/null; done
  local t1=${EPOCHREALTIME/,/.}
  unzip_times+=("$(echo "$t1 - $t0" | bc)")
}
krvxw_times=()
unzip_times=()
for ((round = 0; round <= runs; round++)); do
  if ((round % 2 == 0)); then time_krvxw; time_unzip; else time_unzip; time_krvxw; fi
  if ((round == 0)); then krvxw_times=(); unzip_times=(); fi
done
described=$(grep -c '^F[0-9]*\.ZIP  *Tool ' "$work/files/FILES.BBS" || true)
[ "$described" -eq "$count" ] || { echo "only $described of $count archives described"; exit 1; }

krvxw_time=$(median "${krvxw_times[@]}")
unzip_time=$(median "${unzip_times[@]}")
printf 'archives: %d, medians of %d runs\n' "$count" "$runs"
printf 'krvxw filelist:   %.3f s\n' "$krvxw_time"
printf 'unzip -p each:    %.3f s\n' "$unzip_time"
printf 'speed-up:         %.1fx\n' "$(echo "$unzip_time / $krvxw_time" | bc -l)"

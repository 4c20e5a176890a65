#!/usr/bin/env bash
# FILE_ID.DIZ out of COUNT ZIP archives: one FILELIST run of krvxw on an area
# that holds them all (every file without description, so every archive is
# read), against running `unzip -p ARCHIVE FILE_ID.DIZ` once per archive.
#   bash bench/zip_diz.sh [COUNT]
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

now() { date +%s.%N; }
best=""
for _ in 1 2 3; do
  rm -f "$work"/files/FILES.* "$work/backup.bbs"
  : > "$work/files/FILES.BBS"
  t0=$(now); (cd "$work" && "$build/krvxw" filelist -nolst >/dev/null); t1=$(now)
  t=$(echo "$t1 - $t0" | bc)
  if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" -eq 1 ]; then best=$t; fi
done
described=$(grep -c '^F[0-9]*\.ZIP  *Tool ' "$work/files/FILES.BBS" || true)
[ "$described" -eq "$count" ] || { echo "only $described of $count archives described"; exit 1; }

t0=$(now)
for z in "$work"/files/F*.ZIP; do unzip -p "$z" FILE_ID.DIZ >/dev/null; done
t1=$(now)
unzip_time=$(echo "$t1 - $t0" | bc)

printf 'archives: %d\n' "$count"
printf 'krvxw filelist:   %.3f s\n' "$best"
printf 'unzip -p each:    %.3f s\n' "$unzip_time"
printf 'speed-up:         %.1fx\n' "$(echo "$unzip_time / $best" | bc -l)"

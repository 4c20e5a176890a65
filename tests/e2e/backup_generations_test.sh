#!/usr/bin/env bash
# Nights of FILELIST with a file added and one removed in every area before
# each: backup.bbs and backup.bbs.1 to .7 hold the lists of the eight runs
# before, newest first, each whole; the lists from before the first run go
# with the ninth; a run whose backup would be the same bytes moves nothing;
# `restore backup.bbs.3` puts back the lists of that night; a generation
# that cannot move leaves them all as they were.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v python3 >/dev/null || { echo "SKIP: python3 is missing, the backups cannot be read"; exit 77; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
bash "$here/lib/make_board.sh" board 2 5
cd board
areas=(files/a001/FILES.BBS files/a002/FILES.BBS)

# The lists as they are now, kept as saved/NIGHT (0: before korvex).
save() { mkdir -p "saved/$1"; for f in "${areas[@]}"; do cp "$f" "saved/$1/${f//\//_}"; done; }
# Which saved lists a backup database holds, by parsing it whole: the
# night, or "damaged" / "other".
held() {
  python3 - "$1" saved <<'EOF'
import os, struct, sys
data = open(sys.argv[1], "rb").read()
if data[:4] != b"KB!K":
    print("damaged"); sys.exit()
count, = struct.unpack_from("<I", data, 4)
at, images = 8 + 254 * count, {}
for i in range(count):
    entry = data[8 + 254 * i: 8 + 254 * (i + 1)]
    size, = struct.unpack_from("<I", entry, 250)
    images[entry[:entry.index(b"\0")].decode().replace("/", "_")] = data[at:at + size]
    at += size
if at != len(data):
    print("damaged"); sys.exit()
for night in sorted(os.listdir(sys.argv[2]), key=int):
    d = os.path.join(sys.argv[2], night)
    if images == {n: open(os.path.join(d, n), "rb").read() for n in os.listdir(d)}:
        print(night); sys.exit()
print("other")
EOF
}
# The nights held by backup.bbs, backup.bbs.1, ..., one past the last kept.
generations() {
  local g name out=""
  for ((g = 0; g <= $1; g++)); do
    name=backup.bbs; [ "$g" -gt 0 ] && name=backup.bbs.$g
    if [ -e "$name" ]; then out+="$(held "$name") "; else out+="- "; fi
  done
  echo "$out"
}
night() {
  local k=$1
  for a in a001 a002; do
    printf 'new on night %d\n' "$k" > "files/$a/NITE$k.DAT"
    rm -f "files/$a/F$(printf %04d "$k").DAT"
  done
  local before=""; [ -e backup.bbs ] && before=$(stat -c %i backup.bbs)
  local status=0
  "$KRVXW" filelist -nolst > "out$k.txt" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { cat "out$k.txt"; fail "night $k: filelist exited $status"; }
  # The old backup.bbs itself became backup.bbs.1, not a copy of it.
  if [ -n "$before" ]; then
    [ "$(stat -c %i backup.bbs.1)" = "$before" ] || fail "night $k: backup.bbs.1 is not the old backup.bbs"
  fi
  [ ! -e backup.bbs.tmp ] || fail "night $k: backup.bbs.tmp left behind"
  save "$k"
}

save 0
for k in 1 2 3 4 5 6 7 8; do night "$k"; done
[ "$(generations 8)" = "7 6 5 4 3 2 1 0 - " ] || fail "after eight nights: $(generations 8)"
night 9
[ "$(generations 8)" = "8 7 6 5 4 3 2 1 - " ] || fail "after nine nights: $(generations 8)"
for f in backup.bbs*; do
  [ "$(held "$f")" != 0 ] || fail "the lists from before korvex are still in $f"
done

# Nothing changes on disk: the first run saves the lists of night 9 and moves
# the others up; the second would save the same bytes again and moves none.
night_same() {
  "$KRVXW" filelist -nolst > "out$1.txt" 2>&1 || { cat "out$1.txt"; fail "run $1 failed"; }
}
night_same 10
[ "$(generations 8)" = "9 8 7 6 5 4 3 2 - " ] || fail "after a tenth night: $(generations 8)"
sums=$(md5sum backup.bbs*; stat -c '%n %i %Y' backup.bbs*)
sleep 1
night_same 11
[ "$(md5sum backup.bbs*; stat -c '%n %i %Y' backup.bbs*)" = "$sums" ] \
  || fail "an unchanged backup moved the generations: $(generations 8)"

# backup.bbs.3 holds the lists as night 6 left them.
status=0
"$KRVXW" restore backup.bbs.3 > restore.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat restore.txt; fail "restore backup.bbs.3 exited $status"; }
for f in "${areas[@]}"; do
  cmp -s "$f" "saved/6/${f//\//_}" || fail "restore backup.bbs.3: $f is not the list of night 6"
done
grep -aqF "NITE6.DAT" files/a001/FILES.BBS || fail "restored list lacks the file of night 6"
if grep -aqF "NITE7.DAT" files/a001/FILES.BBS; then fail "restored list holds the file of night 7"; fi
[ "$(generations 8)" = "9 8 7 6 5 4 3 2 - " ] || fail "restore moved the generations"

# BBS.BACKUPS 2: the next change keeps two, and leaves what lies beyond them.
printf 'BBS.BACKUPS 2\n' >> krvx.ctl
night 12
[ "$(generations 3)" = "6 9 8 6 " ] || fail "with BBS.BACKUPS 2: $(generations 3)"

# A generation that cannot move (a directory in its way) stops the rest: the
# run ends with status 3 and says why, and every backup stays as it was.
rm backup.bbs.2; mkdir -p backup.bbs.2/in_the_way
touch files/a001/NITE13.DAT
status=0
"$KRVXW" filelist -nolst > out13.txt 2> err13.txt || status=$?
[ "$status" -eq 3 ] || { cat out13.txt err13.txt; fail "blocked generation: exited $status, not 3"; }
[ "$(cat err13.txt)" = "krvxw: cannot write backup.bbs.2: Is a directory" ] \
  || fail "blocked generation: standard error: $(cat err13.txt)"
grep -qF "unable to keep backup database 'backup.bbs.1' as 'backup.bbs.2' (Is a directory)" korvex.log \
  || fail "blocked generation: not logged"
[ "$(held backup.bbs) $(held backup.bbs.1) $(held backup.bbs.3)" = "6 9 6" ] \
  || fail "blocked generation: the backups changed"
[ ! -e backup.bbs.tmp ] || fail "blocked generation: backup.bbs.tmp left behind"
echo "backup generations: ok"

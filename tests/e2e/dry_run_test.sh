#!/usr/bin/env bash
# --dry-run on the example board: no file of the board changes, and the
# diffs it prints are exactly what the real run then does to each FILES.BBS.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in zip python3 iconv patch sha256sum; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
board="$work/board"
mkdir "$board"
cp -R "$SOURCE_DIR/examples/board/." "$board/"
cd "$board"
./make_archives.sh > /dev/null || fail "make_archives.sh failed"

# Every file and folder but the work directory: size, time to the
# nanosecond, and content.
snapshot() {
  find . -path ./tmp -prune -o -printf '%y %P %s %T@\n' | sort
  find . -path ./tmp -prune -o -type f -print0 | sort -z | xargs -0 sha256sum
}
# The sections of a dry run's output, one file per area, named by its tag.
split_diffs() {
  rm -rf "$2" && mkdir "$2"
  awk -v dir="$2" '
    /^--- .* \(before\)$/ { tag = substr($0, 5, length($0) - 13); f = dir "/" tag }
    /^would write / { f = "" }
    f { print > f }' "$1"
}

snapshot > "$work/before.txt"
status=0
"$KRVXW" filelist --dry-run > "$work/dry.out" 2> "$work/dry.err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/dry.err"; fail "dry run exited $status"; }
snapshot > "$work/after.txt"
diff "$work/before.txt" "$work/after.txt" || fail "the dry run changed the board"
[ ! -s "$work/dry.err" ] || fail "dry run wrote on standard error: $(cat "$work/dry.err")"
for list in ALLFILES.TXT NEWFILES.TXT; do
  matches -x "would write $list: [1-9][0-9]* bytes" "$work/dry.out" \
    || fail "no size line for $list"
done
split_diffs "$work/dry.out" "$work/diffs"
# Started elsewhere with -C, the dry run is the same dry run.
status=0
(cd / && "$KRVXW" -C "$board" filelist --dry-run > "$work/dry-c.out" 2>&1) || status=$?
[ "$status" -eq 0 ] || { cat "$work/dry-c.out"; fail "dry run with -C exited $status"; }
snapshot > "$work/after.txt"
diff "$work/before.txt" "$work/after.txt" || fail "the dry run with -C changed the board"
matches -x "would write ALLFILES.TXT: [1-9][0-9]* bytes" "$work/dry-c.out" \
  || fail "the dry run with -C reported no list"

cp -a "$board" "$work/orig"
status=0
"$KRVXW" filelist > "$work/real.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/real.out"; fail "real run exited $status"; }

changed=0
while read -r tag dir; do
  orig="$work/orig/$dir/FILES.BBS" now="$board/$dir/FILES.BBS" section="$work/diffs/$tag"
  if cmp -s "$orig" "$now"; then
    [ ! -e "$section" ] || fail "$tag: a diff for a list the real run left as it was"
    continue
  fi
  changed=$((changed + 1))
  [ -e "$section" ] || fail "$tag: the real run changed FILES.BBS, the dry run showed no diff"
  diff -u --label "$tag (before)" --label "$tag (after)" "$orig" "$now" > "$work/expected" || true
  cmp -s "$work/expected" "$section" || { diff "$work/expected" "$section"; fail "$tag: diff differs from diff -u"; }
  patch --binary -s -o "$work/patched" "$orig" < "$section" || fail "$tag: diff does not apply"
  cmp -s "$work/patched" "$now" || fail "$tag: the patched list is not what the real run wrote"
done <<'AREAS'
Tools.Util files/util
Tools.Arc files/arc
Tools.Comms files/comms
Tools.Bbs files/bbs
Tools.Prog files/prog
Tools.Virus files/virus
Fun.Games files/games
Fun.Demos files/demos
Fun.Music files/music
Fun.Gfx files/gfx
Fun.Doors files/doors
Docs files/docs
AREAS
[ "$changed" -gt 0 ] || fail "the real run changed no list: nothing was compared"
[ "$(find "$work/diffs" -type f | wc -l)" -eq "$changed" ] || fail "diffs for unknown tags: $(ls "$work/diffs")"

# UPDATE of one area after a file went: -Rofl drops its entry.
rm files/games/TETRIS.ZIP
snapshot > "$work/before.txt"
status=0
"$KRVXW" update Fun.Games -rofl --dry-run > "$work/dry.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/dry.out"; fail "dry UPDATE exited $status"; }
snapshot > "$work/after.txt"
diff "$work/before.txt" "$work/after.txt" || fail "the dry UPDATE changed the board"
split_diffs "$work/dry.out" "$work/diffs"
[ "$(ls "$work/diffs")" = Fun.Games ] || fail "dry UPDATE: diffs for $(ls "$work/diffs")"
matches '^-TETRIS.ZIP ' "$work/diffs/Fun.Games" || fail "dry UPDATE does not drop TETRIS.ZIP"
! matches '^would write' "$work/dry.out" || fail "UPDATE writes no file lists"
echo "dry run ok"

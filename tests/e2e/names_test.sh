#!/usr/bin/env bash
# Names keep their spelling on a case-sensitive disk. Two real lists, one
# with lower-case names and continuation lines at column 33 (CR LF), one
# with mixed-case names (LF) that lists itself as files.bbs, on a board
# whose files are spelt as listed. The first FILELIST changes no name, the
# next runs change nothing; a listed FOO.ZIP whose file is foo.zip is
# written foo.zip.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
real=${FIXTURES_DIR:-$SOURCE_DIR/../shared/fixtures}/real/maximus
for list in bfds-FILES.BBS superhackerdocs-FILES.BBS; do
  [ -f "$real/$list" ] || { echo "SKIP: $real/$list is absent, no real list to run on"; exit 77; }
done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
# The example board's settings, with the descriptions' column of these lists.
awk '/^LIST /{skip=1} !skip{print} /^END LIST/{skip=0}' "$SOURCE_DIR/examples/board/krvx.ctl" \
  | sed -E 's/^(BBS\.LONGDESC(\.READ|\.WRITE)?) +[0-9]+$/\1 33/' > krvx.ctl
printf 'FileArea Dos\n  Desc  DOS utilities\n  Download  files/dos/\n  ACS  Normal\nEnd FileArea\n' > filearea.ctl
printf 'FileArea Docs\n  Desc  Documents\n  Download  files/docs/\n  ACS  Normal\nEnd FileArea\n' >> filearea.ctl
mkdir -p files/dos files/docs tmp
cp -R "$SOURCE_DIR/examples/board/templates" .
cp "$real/bfds-FILES.BBS" files/dos/FILES.BBS
printf 'FOO.ZIP      Listed in upper case, lower case on disk\r\n' >> files/dos/FILES.BBS
# The list's own name in its own spelling: korvex opens FILES.BBS through it.
cp "$real/superhackerdocs-FILES.BBS" files/docs/files.bbs

# The first word of every file line, in order.
names() { tr -d '\r' < "$1" | awk '/^[^ \t-]/ { print $1 }'; }
for dir in files/dos files/docs; do
  names "$dir"/[Ff][Ii][Ll][Ee][Ss].[Bb][Bb][Ss] | while IFS= read -r name; do
    [ "$name" = FOO.ZIP ] && name=foo.zip
    [ "$name" = files.bbs ] && continue
    printf 'data\n' > "$dir/$name"
    touch -d 2011-01-01 "$dir/$name"
  done
done
names files/dos/FILES.BBS | sed 's/^FOO\.ZIP$/foo.zip/' > dos.want
# BBS.FILES_IGNORE "FILES.*" drops the list's own entry, in any case.
names files/docs/files.bbs | grep -vx files.bbs > docs.want
entries() { find files/docs -mindepth 1 -maxdepth 1 ! -name FILES.Bak -printf '%f\n' | LC_ALL=C sort; }
entries > docs.disk

run() {
  local status=0
  "$KRVXW" "$@" > out.txt 2>&1 || status=$?
  [ "$status" -eq 0 ] || { cat out.txt; fail "$* exited $status"; }
}
run filelist
names files/dos/FILES.BBS | diff -u dos.want - || fail "the first run changed names of files/dos/FILES.BBS"
names files/docs/files.bbs | diff -u docs.want - || fail "the first run changed names of files/docs/files.bbs"
tr -d '\r' < files/dos/FILES.BBS | matches -x 'foo.zip     \[00\] Listed in upper case, lower case on disk' \
  || fail "FOO.ZIP is not written as the disk spells it"
entries | diff -u docs.disk - || fail "the list was written beside files.bbs"

cp files/dos/FILES.BBS dos.first
cp files/docs/files.bbs docs.first
unchanged() {
  cmp files/dos/FILES.BBS dos.first || fail "$1 changed files/dos/FILES.BBS"
  cmp files/docs/files.bbs docs.first || fail "$1 changed files/docs/files.bbs"
}
run filelist
unchanged "the second FILELIST"
# Each rewrite keeps the list it replaces as FILES.Bak.
rm files/dos/FILES.Bak files/docs/FILES.Bak
run update Dos Docs
{ [ -f files/dos/FILES.Bak ] && [ -f files/docs/FILES.Bak ]; } || fail "UPDATE did not rewrite both lists"
unchanged UPDATE

# Sorted, through the file database: the first run stores the names, the
# second takes them from it. Both order by the folded name.
printf 'LST.FILEBASE        "files.db"\n' >> krvx.ctl
folded_order() { awk '{ print tolower($0) "\t" $0 }' "$1" | LC_ALL=C sort -s -t "$(printf '\t')" -k1,1 | cut -f2; }
folded_order dos.want > dos.sorted
run filelist -sort
names files/dos/FILES.BBS | diff -u dos.sorted - || fail "sorting changed names or their order"
cp files/dos/FILES.BBS dos.first
cp files/docs/files.bbs docs.first
run filelist -sort
matches -aF "using database" korvex.log || fail "the second sorted run did not use the database"
unchanged "a sorted run from the database"
echo "names: ok"

#!/usr/bin/env bash
# -C DIR and --directory=DIR: a run started anywhere with them is the run
# started inside DIR, file for file; a DIR that cannot be entered is status 1.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in zip python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing, the example board cannot be set up"; exit 77; }
done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mkdir "$work/pristine"
cp -R "$SOURCE_DIR/examples/board/." "$work/pristine/"
(cd "$work/pristine" && ./make_archives.sh > /dev/null) || fail "make_archives.sh failed"

# The time of the run is the one thing two runs may differ in.
untimed() { sed -E 's/[0-9]{2}:[0-9]{2}(:[0-9]{2})?/TIME/g' "$1"; }
# An archive the run added to holds the time of the add: compare its members.
members() {
  python3 -c 'import sys, zipfile
for i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename, i.file_size, i.CRC)' "$1"
}
# Both runs use the same folder, so that host paths in the log and lists agree.
board="$work/board"

cp -a "$work/pristine" "$board"
status=0
(cd "$board" && "$KRVXW" config filelist > "$work/out.inside" 2> "$work/err.inside") || status=$?
[ "$status" -eq 0 ] || { cat "$work/out.inside" "$work/err.inside"; fail "run inside exited $status"; }
mv "$board" "$work/inside"

# Several: each from the one before.
cp -a "$work/pristine" "$board"
status=0
(cd / && "$KRVXW" -C "$work" config --directory=board filelist > "$work/out.outside" 2> "$work/err.outside") \
  || status=$?
[ "$status" -eq 0 ] || { cat "$work/out.outside" "$work/err.outside"; fail "run with -C exited $status"; }
if [ -e /korvex.log ] || [ -e /backup.bbs ]; then fail "the run with -C wrote into /"; fi

cmp "$work/out.inside" "$work/out.outside" || fail "standard output differs"
cmp "$work/err.inside" "$work/err.outside" || fail "standard error differs"
(cd "$work/inside" && find . -type f | sort) > "$work/files.inside"
(cd "$board" && find . -type f | sort) > "$work/files.outside"
cmp "$work/files.inside" "$work/files.outside" \
  || { diff "$work/files.inside" "$work/files.outside" >&2; fail "not the same files"; }
matches -x './korvex.log' "$work/files.inside" || fail "no log written"
matches -x './backup.bbs' "$work/files.inside" || fail "no backup written"
while read -r file; do
  case "$file" in
    ./korvex.log|*.TXT)
      cmp <(untimed "$work/inside/$file") <(untimed "$board/$file") \
        || { diff <(untimed "$work/inside/$file") <(untimed "$board/$file") >&2; fail "$file differs"; } ;;
    *.ZIP)
      cmp <(members "$work/inside/$file") <(members "$board/$file") || fail "$file differs" ;;
    *) cmp "$work/inside/$file" "$board/$file" || fail "$file differs" ;;
  esac
done < "$work/files.inside"

# A failure names the file as the run inside names it: relative to DIR.
mkdir "$work/empty"
status=0
(cd "$work/empty" && "$KRVXW" filelist > /dev/null 2> "$work/err.inside") || status=$?
[ "$status" -eq 1 ] || fail "no krvx.ctl: status $status"
status=0
"$KRVXW" -C "$work/empty" filelist > /dev/null 2> "$work/err.outside" || status=$?
[ "$status" -eq 1 ] || fail "no krvx.ctl with -C: status $status"
cmp "$work/err.inside" "$work/err.outside" \
  || { diff "$work/err.inside" "$work/err.outside" >&2; fail "the failure is told otherwise"; }

# A DIR that is not there: status 1, one line, nothing done.
cd "$work/empty"
for args in "-C $work/nosuch" "--directory=$work/nosuch"; do
  status=0
  # shellcheck disable=SC2086 # the words of the case
  "$KRVXW" $args filelist > out.txt 2> err.txt || status=$?
  [ "$status" -eq 1 ] || fail "$args: status $status"
  [ "$(cat err.txt)" = "krvxw: cannot enter $work/nosuch: No such file or directory" ] \
    || fail "$args: standard error: $(cat err.txt)"
  [ ! -s out.txt ] || fail "$args: wrote to standard output: $(cat out.txt)"
  rm out.txt err.txt
done
[ -z "$(ls -A)" ] || fail "a failed -C left files: $(ls -A)"
status=0
"$KRVXW" filelist -C 2> "$work/err.txt" || status=$?
[ "$status" -eq 1 ] || fail "-C without a directory: status $status"
[ "$(cat "$work/err.txt")" = "krvxw: -C and --directory= need a directory" ] \
  || fail "-C without a directory: $(cat "$work/err.txt")"

# The converter takes -C too.
if [ -n "${SORBEL:-}" ]; then
  cp -r "$SOURCE_DIR/examples/allfix" "$work/allfix"
  rm -f "$work/allfix/areas.dat" "$work/allfix/allfix.ctl"
  (cd "$work/allfix" && bash make_areas.sh)
  status=0
  (cd / && "$SORBEL" -C "$work/allfix" > /dev/null) || status=$?
  [ "$status" -eq 0 ] || fail "sorbel -C: status $status"
  [ -s "$work/allfix/allfix.ctl" ] || fail "sorbel -C wrote no allfix.ctl"
  status=0
  "$SORBEL" -C "$work/nosuch" > "$work/out.txt" 2> "$work/err.txt" || status=$?
  [ "$status" -eq 1 ] || fail "sorbel -C missing: status $status"
  [ "$(cat "$work/err.txt")" = "sorbel: cannot enter $work/nosuch: No such file or directory" ] \
    || fail "sorbel -C missing: $(cat "$work/err.txt")"
  [ ! -s "$work/out.txt" ] || fail "sorbel -C missing wrote to standard output"
fi
echo "ok"

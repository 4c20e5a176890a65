#!/usr/bin/env bash
# FILELIST on a copy of the example board, then RESTORE: every FILES.BBS comes
# back byte for byte; UPDATE touches only the areas it names.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
enter_example_board zip python3 iconv
./make_archives.sh > /dev/null || fail "make_archives.sh failed"
sums() { find . -iname 'files.bbs' -print0 | sort -z | xargs -0 md5sum; }
sums > before.md5

status=0
"$KRVXW" filelist -nolst > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "filelist exited $status"; }
[ -f backup.bbs ] || fail "no backup.bbs"
grep -qF "NEWTOOL.COM [00] No description yet" files/util/FILES.BBS || fail "new file not added"
grep -q "^GONE.ZIP" files/util/FILES.BBS || fail "offline file lost"
grep -a -A1 "Tools.Util : " korvex.log | matches -F "files unlisted: 2,   offline : 2" \
  || fail "area report missing"
[ -f files/util/FILES.Bak ] || fail "no FILES.Bak"
cmp -s files/util/FILES.Bak "$SOURCE_DIR/examples/board/files/util/FILES.BBS" \
  || fail "FILES.Bak is not the previous list"
! find files/util -mindepth 1 -maxdepth 1 ! -name '.*' -printf '%f\n' | matches 'BB\$' || fail "temporary file left behind"

status=0
"$KRVXW" restore > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "restore exited $status"; }
sums > after.md5
cmp -s before.md5 after.md5 || { diff before.md5 after.md5; fail "restore is not byte-identical"; }

# UPDATE of one area leaves the others alone.
cp files/docs/FILES.BBS docs.before
status=0
"$KRVXW" update "Tools.*" > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "update exited $status"; }
grep -q NEWTOOL.COM files/util/FILES.BBS || fail "update did not add the new file"
cmp -s docs.before files/docs/FILES.BBS || fail "update touched an area it was not given"

# A damaged backup restores nothing.
head -c 20 backup.bbs > broken.bbs
cp files/util/FILES.BBS util.before
status=0
"$KRVXW" restore broken.bbs > out.txt 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "restore from a damaged backup reported success"
cmp -s util.before files/util/FILES.BBS || fail "a damaged backup changed a list"
# With the file database, unchanged areas are taken from it.
echo 'LST.FILEBASE "files.db"' >> krvx.ctl
for _ in 1 2 3; do
  "$KRVXW" filelist -nolst > out.txt 2>&1 || { cat out.txt; fail "filelist with a database failed"; }
done
[ -s files.db ] || fail "no file database written"
sums > first.md5
rm -f korvex.log
"$KRVXW" filelist -nolst > out.txt 2>&1 || { cat out.txt; fail "last filelist failed"; }
[ "$(grep -a -c 'using database information' korvex.log)" -eq 12 ] \
  || fail "unchanged areas were analysed again: $(grep -a -c 'using database information' korvex.log)"
sums > second.md5
cmp -s first.md5 second.md5 || fail "an unchanged area was rewritten"
# Lists made from database hits, sorted or not, match those made from the
# FILES.BBS themselves; FILES.BBS written late from hits keep every line.
cp krvx.ctl with_db.ctl
grep -v '^LST.FILEBASE' with_db.ctl > plain.ctl
# The run's own date and time in the headings is masked: two runs may straddle
# a second, or midnight.
lists() { cat ALLFILES.TXT NEWFILES.TXT | sed -E 's/listed [^ ]+( at [0-9:]+)?/listed WHEN/'; }
for switches in "" "-sort" "-bd"; do
  cp with_db.ctl krvx.ctl
  for _ in 1 2 3; do "$KRVXW" filelist -nolst > out.txt 2>&1 || fail "settling run failed"; done
  rm -f korvex.log
  find . -iname 'files.bbs' -print0 | sort -z | xargs -0 cat > bbs.before
  "$KRVXW" filelist $switches > out.txt 2>&1 || { cat out.txt; fail "filelist $switches with hits failed"; }
  [ "$(grep -a -c 'using database information' korvex.log)" -eq 12 ] || fail "not all hits ($switches)"
  lists > with_db.txt
  if [ "$switches" = "-bd" ]; then
    find . -iname 'files.bbs' -print0 | sort -z | xargs -0 cat | cmp -s bbs.before - \
      || fail "FILES.BBS written late from hits changed"
  fi
  cp plain.ctl krvx.ctl
  "$KRVXW" filelist $switches > out.txt 2>&1 || { cat out.txt; fail "filelist $switches without the database failed"; }
  lists > without_db.txt
  cmp -s with_db.txt without_db.txt || { diff with_db.txt without_db.txt | head; fail "lists from database hits differ ($switches)"; }
done
echo "filelist: ok"

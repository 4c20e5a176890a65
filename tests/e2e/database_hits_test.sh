#!/usr/bin/env bash
# With the file database, the run after a run that wrote every FILES.BBS takes
# every untouched area from the database; a changed area is analysed once.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
enter_example_board zip python3 iconv
./make_archives.sh > /dev/null || fail "make_archives.sh failed"
areas=12
# A first run without the database takes the games area's .hdr uploads into
# their archives: a run that changes an archive is a miss the run after.
"$KRVXW" filelist -nolst > out.txt 2>&1 || { cat out.txt; fail "filelist without a database failed"; }
echo 'LST.FILEBASE "files.db"' >> krvx.ctl

# Runs FILELIST and yields how many areas were database hits.
hits() {
  rm -f korvex.log
  "$KRVXW" filelist -nolst > out.txt 2>&1 || { cat out.txt; fail "filelist failed"; }
  grep -a -c 'using database information' korvex.log || true
}

[ "$(hits)" -eq 0 ] || fail "hits without a database"
find . -iname 'files.bbs' -print0 | sort -z | xargs -0 md5sum > first.md5
n=$(hits); [ "$n" -eq "$areas" ] || fail "second run: $n hits of $areas"
find . -iname 'files.bbs' -print0 | sort -z | xargs -0 md5sum | cmp -s first.md5 - \
  || fail "a database hit changed a FILES.BBS"

printf 'late upload\r\n' > files/util/LATE.TXT
n=$(hits); [ "$n" -eq $((areas - 1)) ] || fail "after one change: $n hits, not $((areas - 1))"
grep -q '^LATE.TXT' files/util/FILES.BBS || fail "the new file was not listed"
n=$(hits); [ "$n" -eq "$areas" ] || fail "after the changed area was written: $n hits of $areas"
echo "database hits: ok"

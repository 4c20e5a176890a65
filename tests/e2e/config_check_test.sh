#!/usr/bin/env bash
# CONFIG names each area whose download directory is not on this host, on
# standard error and in the log, and still succeeds with the same dump.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mkdir -p "$work/board" "$work/max/file/util" "$work/board/local"
cd "$work/board"
cat > krvx.ctl <<EOT
CTL.FILEAREA_CTL "filearea.ctl"
CTL.CHANGEPATH "C:\\MAX\\FILE\\" "$work/max/file/"
LOG.LOGFILE "korvex.log"
LOG.MODULE.KORVEX    + -  + -  + -  - -  - -  - -
BBS.FILES_BBS "FILES.BBS"
EOT
# UTIL is there in lower case, LOCAL relative to the board; GAMES is not.
cat > filearea.ctl <<'EOT'
FileArea UTIL
  Download C:\MAX\FILE\UTIL\
End FileArea
FileArea GAMES
  Download C:\MAX\FILE\GAMES\
End FileArea
FileArea LOCAL
  Download local/
End FileArea
EOT

status=0
"$KRVXW" config >out 2>err || status=$?
[ "$status" -eq 0 ] || fail "config exited $status: $(cat err)"
want="krvxw: area GAMES: download path C:\\MAX\\FILE\\GAMES\\ not found (looked for $work/max/file/GAMES)"
[ "$(cat err)" = "$want" ] || fail "standard error: $(cat err)"
grep -qF "area GAMES: download path C:\\MAX\\FILE\\GAMES\\ not found (looked for $work/max/file/GAMES)" korvex.log \
  || fail "not in the log: $(cat korvex.log)"
# Level 1 lines start with the mark 0xFB.
grep -aF "area GAMES" korvex.log | LC_ALL=C grep -aq $'^\xfb' || fail "not logged at level 1"
if grep -q "area UTIL\|area LOCAL" err korvex.log; then fail "an area that is there was named"; fi
if grep -qF "area GAMES" out; then fail "the warning reached standard output"; fi
dump="\$debug\$.dmp"
cp "$dump" dump.missing

# With the directory there the dump is the same, and nothing is said.
mkdir "$work/max/file/games"
"$KRVXW" config >out 2>err || fail "config exited $? with every directory there"
[ ! -s err ] || fail "standard error with every directory there: $(cat err)"
cmp -s "$dump" dump.missing || fail "the dump changed with the missing directory"
echo "config check: ok"

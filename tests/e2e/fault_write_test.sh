#!/usr/bin/env bash
# FILELIST and RESTORE with writes that fail: a file-size limit that the lists of three
# big areas (and the file lists and the file database) exceed, and area directories that cannot
# be written. Every failure is logged, the other areas are written, the run
# ends with status 3, and the lists that could not be written are untouched.
# Each failure that ends a run with a nonzero status is told in one line on
# standard error and in the log, also with every log switch off.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
immutable=()
cleanup() {
  for d in "${immutable[@]}"; do chattr -i "$d" 2>/dev/null || true; done
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
lists() { (cd "$1" && md5sum files/*/FILES.BBS); }
# The lines of the areas named that are not the same in the two sum files.
differ() { join -j 2 <(sort -k2 "$1") <(sort -k2 "$2") | awk '$2 != $3 { print $1 }'; }

# --- a file-size limit --------------------------------------------------------
limit=262144
LISTS=1 bash "$here/lib/make_board.sh" size 50 3
for a in 010 020 030; do
  # Several thousand new files: the new list grows past the limit.
  seq -f "size/files/a$a/N%07g.DAT" 1 5500 | xargs touch
done
rm -rf size_ref; cp -R size size_ref
(cd size_ref && "$KRVXW" filelist > out.txt 2>&1) || fail "unlimited run failed"
lists size > old.md5
lists size_ref > new.md5
[ "$(stat -c %s size_ref/files/a010/FILES.BBS)" -gt "$limit" ] || fail "the big list fits the limit"
[ "$(stat -c %s size_ref/backup.bbs)" -lt "$limit" ] || fail "backup.bbs does not fit the limit"
status=0
(cd size && prlimit --fsize=$limit "$KRVXW" filelist > out.txt 2> err.txt) || status=$?
[ "$status" -eq 3 ] || { cat size/out.txt size/err.txt; fail "size limit: exited $status, not 3"; }
# One line for each file that could not be written, in the order they failed.
expected=""
for f in files/a010/FILES.BBS files/a020/FILES.BBS files/a030/FILES.BBS ALLFILES.TXT NEWFILES.TXT files.db; do
  expected+="krvxw: cannot write $f: File too large"$'\n'
done
[ "$(cat size/err.txt)"$'\n' = "$expected" ] || { cat size/err.txt; fail "size limit: standard error"; }
while IFS= read -r line; do
  grep -qF " KVX0 $line" size/korvex.log || fail "size limit: \"$line\" is not in the log"
done < size/err.txt
lists size > got.md5
for a in 010 020 030; do
  grep -qF "could not write files/a$a/FILES.BB\$ (File too large), the old list is kept" size/korvex.log \
    || { cat size/korvex.log; fail "size limit: no log line for area $a"; }
  grep -qF "files/a$a/FILES.BBS" <(differ got.md5 old.md5) && fail "size limit: area $a changed"
done
changed=$(differ got.md5 new.md5 | sort | tr '\n' ' ')
[ "$changed" = "files/a010/FILES.BBS files/a020/FILES.BBS files/a030/FILES.BBS " ] \
  || fail "size limit: areas other than the big ones are not new: $changed"
grep -qF "unable to write file database: 'files.db' (File too large)" size/korvex.log \
  || fail "size limit: the failed database write is not logged"
for f in ALLFILES.TXT NEWFILES.TXT; do
  grep -qF "write error on $f.\$\$\$: File too large" size/korvex.log \
    || fail "size limit: the failed $f is not logged"
  { [ ! -e "size/$f" ] && [ ! -e "size/$f.\$\$\$" ]; } || fail "size limit: a partial $f was left"
done
[ ! -e size/files.db ] || fail "size limit: a partial files.db was left"
! ls size/files/*/FILES.BB\$ > /dev/null 2>&1 || fail "size limit: a temporary list was left"
(cd size && "$KRVXW" filelist > out.txt 2>&1) || fail "size limit: the next run failed"
{ [ -s size/ALLFILES.TXT ] && [ -s size/files.db ]; } || fail "size limit: the next run wrote no lists or database"
lists size | cmp -s - new.md5 || fail "size limit: the next run did not write every list"
echo "size limit: ok"

# --- RESTORE under a file-size limit ------------------------------------------
# Lists of about 24 KB and a limit of 16 KB: no list can be restored, each
# is told on standard error and in the log, the run ends with status 3, and
# every list stays as it was, none half written.
bash "$here/lib/make_board.sh" rest 3 300
(cd rest && "$KRVXW" filelist > out.txt 2>&1) || fail "restore: the first run failed"
expected=""
for a in 001 002 003; do
  [ "$(stat -c %s "rest/files/a$a/FILES.BBS")" -gt 16384 ] || fail "restore: list $a fits the limit"
  printf 'changed since\r\n' > "rest/files/a$a/FILES.BBS"
  expected+="krvxw: cannot write files/a$a/FILES.BBS: File too large"$'\n'
done
# A log of its own, well under the limit.
rm -f rest/korvex.log
status=0
(cd rest && prlimit --fsize=16384 "$KRVXW" restore > out.txt 2> err.txt) || status=$?
[ "$status" -eq 3 ] || { cat rest/out.txt rest/err.txt; fail "restore: exited $status, not 3"; }
[ "$(cat rest/err.txt)"$'\n' = "$expected" ] || { cat rest/err.txt; fail "restore: standard error"; }
while IFS= read -r line; do
  grep -qF " KVX0 $line" rest/korvex.log || fail "restore: \"$line\" is not in the log"
done < rest/err.txt
for a in 001 002 003; do
  [ "$(cat "rest/files/a$a/FILES.BBS")" = $'changed since\r' ] || fail "restore: list $a changed"
  [ ! -e "rest/files/a$a/FILES.BBS.tmp" ] || fail "restore: a temporary list was left in $a"
done
(cd rest && "$KRVXW" restore > out.txt 2>&1) || fail "restore: the unlimited run failed"
[ "$(stat -c %s rest/files/a001/FILES.BBS)" -gt 16384 ] || fail "restore: the unlimited run restored nothing"
echo "restore under a size limit: ok"

# --- failures told with every log switch off ----------------------------------
# Each case: the board is made ready by a function, then the run's words,
# the exit status and the one line on standard error; the log, when one was
# opened, holds that line alone between its frames. Root writes through
# permission bits, so what fails here fails for root too: a directory where
# the temporary list goes, a regular file where a directory is expected.
bash "$here/lib/make_board.sh" quiet_src 4 3
sed -i 's/^\(LOG\.MODULE\.[A-Z]*\).*/\1 - - - - - - - - - - - -/' quiet_src/krvx.ctl
no_ctl() { rm krvx.ctl; }
temp_is_dir() { mkdir 'files/a002/FILES.BB$'; }
# Temporary names that cannot be freed: each write fails, none goes elsewhere.
db_temp_is_dir() { mkdir files.db.tmp; }
backup_temp_is_dir() { mkdir backup.bbs.tmp; }
restore_temp_is_dir() { "$KRVXW" filelist > /dev/null; mkdir files/a002/FILES.BBS.tmp; }
log_in_file() { : > plain; sed -i 's|^LOG.LOGFILE .*|LOG.LOGFILE "plain/korvex.log"|' krvx.ctl; }
bad_line() { printf 'LOG.NO_SUCH_WORD 1\n' >> krvx.ctl; }
no_filearea() { rm filearea.ctl; }
no_template() { printf 'LIST "ALL.TXT"\n  HEADER "templates/gone.tpl"\nEND LIST\n\n' >> krvx.ctl; }
no_backup() { :; }
# A DOS path, mapped by CTL.CHANGEPATH: the line names the path on this host.
dos_path() {
  printf 'CTL.CHANGEPATH "D:\\BOARD\\" "%s/"\n' "$PWD" >> krvx.ctl
  sed -i 's|Download files/a002/|Download D:\\BOARD\\FILES\\A002\\|' filearea.ctl
  temp_is_dir
}
cases=(
  "no_ctl|filelist|1|krvxw: cannot read krvx.ctl: No such file or directory"
  "temp_is_dir|filelist -nolst|3|krvxw: cannot write files/a002/FILES.BBS: Is a directory"
  "temp_is_dir|update Gen.A002|3|krvxw: cannot write files/a002/FILES.BBS: Is a directory"
  "db_temp_is_dir|filelist -nolst|3|krvxw: cannot write files.db: Is a directory"
  "backup_temp_is_dir|filelist -nolst|3|krvxw: cannot write backup.bbs: Is a directory"
  "restore_temp_is_dir|restore|3|krvxw: cannot write files/a002/FILES.BBS: Is a directory"
  "log_in_file|update Gen.A001|2|krvxw: cannot write plain/korvex.log: Not a directory"
  "bad_line|config|1|krvxw: cannot use krvx.ctl: error in line $(($(wc -l < quiet_src/krvx.ctl) + 1))"
  "no_filearea|filelist|3|krvxw: cannot read filearea.ctl: No such file or directory"
  "no_template|filelist|3|krvxw: cannot read templates/gone.tpl: No such file or directory"
  "no_backup|restore none.bbs|3|krvxw: cannot read none.bbs: No such file or directory"
  "dos_path|filelist -nolst|3|krvxw: cannot write $work/quiet/files/a002/FILES.BBS: Is a directory"
)
for row in "${cases[@]}"; do
  IFS='|' read -r arrange words want line <<< "$row"
  what="$arrange ($words)"
  rm -rf quiet; cp -R quiet_src quiet
  (cd quiet && "$arrange")
  status=0
  # shellcheck disable=SC2086 # the words are split as on a command line
  (cd quiet && "$KRVXW" $words > out.txt 2> err.txt) || status=$?
  [ "$status" -eq "$want" ] || { cat quiet/out.txt quiet/err.txt; fail "$what: exited $status, not $want"; }
  [ "$(cat quiet/err.txt)" = "$line" ] || { cat quiet/err.txt; fail "$what: standard error is not \"$line\""; }
  if [ -f quiet/korvex.log ]; then
    lines=$(tr -d '\r' < quiet/korvex.log | grep -v '^$' | grep -cv 'KRVX started\|KRVX finished')
    { [ "$lines" -eq 1 ] && grep -qF " KVX0 $line" quiet/korvex.log; } \
      || { cat quiet/korvex.log; fail "$what: the log does not hold the line alone"; }
  fi
done
# Standard output keeps its lines.
rm -rf quiet; cp -R quiet_src quiet; rm quiet/krvx.ctl
(cd quiet && "$KRVXW" filelist > out.txt 2> /dev/null) || true
grep -qF "please check the KRVX.CTL file!" quiet/out.txt || fail "no krvx.ctl: the standard output line is gone"
echo "failures told: ok"

# --- directories that cannot be written ---------------------------------------
bash "$here/lib/make_board.sh" ro 50 3
rm -rf ro_ref; cp -R ro ro_ref
(cd ro_ref && "$KRVXW" filelist -nolst > out.txt 2>&1) || fail "reference run failed"
lists ro > old.md5
lists ro_ref > new.md5
locked=(ro/files/a005 ro/files/a025 ro/files/a045)
how=""
if [ "$(id -u)" -ne 0 ]; then
  chmod a-w "${locked[@]}" && how="chmod a-w"
elif chattr +i "${locked[0]}" 2>/dev/null; then
  # root writes through permission bits; the immutable flag stops it too.
  immutable=("${locked[@]}")
  chattr +i "${locked[@]:1}"
  how="chattr +i"
fi
if [ -z "$how" ]; then
  echo "SKIP read-only directories: running as root and chattr +i is not supported here"
  exit 0
fi
status=0
(cd ro && "$KRVXW" filelist -nolst > out.txt 2> err.txt) || status=$?
[ "$status" -eq 3 ] || { cat ro/out.txt ro/err.txt; fail "read-only ($how): exited $status, not 3"; }
reason="Permission denied"; [ "$how" = "chattr +i" ] && reason="Operation not permitted"
for a in 005 025 045; do
  grep -qxF "krvxw: cannot write files/a$a/FILES.BBS: $reason" ro/err.txt \
    || { cat ro/err.txt; fail "read-only: area $a is not told on standard error"; }
done
[ "$(grep -cF "could not write-open file" ro/korvex.log)" -eq 3 ] \
  || { cat ro/korvex.log; fail "read-only: not every failed area is logged"; }
for a in 005 025 045; do
  # The failure follows the area's own line in the log.
  awk -v area="Gen.A$a :" 'index($0, area) { found = 1; next }
    found && /Gen\.A[0-9]+ :/ { exit 1 } found && /could not write-open file/ { ok = 1; exit }
    END { exit !ok }' ro/korvex.log || fail "read-only: area $a's failure is not logged after it"
done
lists ro > got.md5
changed=$(differ got.md5 new.md5 | sort | tr '\n' ' ')
[ "$changed" = "files/a005/FILES.BBS files/a025/FILES.BBS files/a045/FILES.BBS " ] \
  || fail "read-only: unexpected areas not new: $changed"
[ -z "$(differ got.md5 old.md5 | grep -E 'a(005|025|045)/' || true)" ] || fail "read-only: a locked list changed"
for d in "${immutable[@]}"; do chattr -i "$d"; done; immutable=()
chmod -R u+w ro
# files.db was written: it must not take the failed areas as unchanged.
(cd ro && "$KRVXW" filelist -nolst > out.txt 2>&1) || fail "read-only: the next run failed"
lists ro | cmp -s - new.md5 || fail "read-only: the next run did not write every list"
echo "read-only directories ($how): ok"

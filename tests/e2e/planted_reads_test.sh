#!/usr/bin/env bash
# What an uploader can plant in a download directory to make FILELIST read
# what is not the board's, or wait for ever: a FILES.BBS or an archive that
# is a symbolic link to a file outside the board, a FIFO as FILES.BBS, as an
# upload header or named like an archive. None of it is read, each is left
# as it was, the run ends at once with status 3 and names it on standard
# error, and the lock goes with the run. A link that stays on the board is
# read as the file it leads to.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in zip unzip python3 iconv timeout realpath mkfifo; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir ref outside
cp -R "$SOURCE_DIR/examples/board/." ref/
(cd ref && ./make_archives.sh >/dev/null)
outside=$(realpath outside)

# A zip of one program and a FILE_ID.DIZ saying TEXT, at PATH.
make_zip() {
  local path=$1 text=$2 tmp="$work/zipwork"
  rm -rf "$tmp" && mkdir "$tmp"
  echo "program" > "$tmp/PROG.EXE"
  printf '%s\r\n' "$text" > "$tmp/FILE_ID.DIZ"
  (cd "$tmp" && zip -q made.zip PROG.EXE FILE_ID.DIZ)
  mv "$tmp/made.zip" "$path"
  rm -rf "$tmp"
}

# Runs FILELIST in a fresh copy of the board after SETUP (run in the copy);
# the exit status lands in $status, standard error in board/err.txt.
run_board() {
  local setup=$1
  rm -rf board && cp -R ref board
  (cd board && $setup)
  status=0
  (cd board && timeout 60 "$KRVXW" filelist > out.txt 2> err.txt) || status=$?
}

expect_status_3() {
  [ "$status" -ne 124 ] || fail "$1: the run waited until the timeout"
  [ "$status" -eq 3 ] || { cat board/out.txt board/err.txt; fail "$1: exited $status, not 3"; }
}

expect_stderr() {
  [ "$(cat board/err.txt)" = "$2" ] || { cat board/err.txt; fail "$1: standard error"; }
  grep -qF " KVX0 $2" board/korvex.log || fail "$1: \"$2\" is not in the log"
}

# The lock went with the run: the next run is not refused as a second one.
expect_unlocked() {
  local next=0
  (cd board && timeout 60 "$KRVXW" filelist > out2.txt 2>&1) || next=$?
  { [ "$next" -ne 5 ] && [ "$next" -ne 124 ]; } || fail "$1: the next run exited $next"
}

# --- FILES.BBS a link to a secret outside the board ----------------------------
printf 'SECRET.ZIP  [00] root:TOPSECRET-LINE:0:0\r\n' > outside/secret
secret_sum=$(md5sum < outside/secret)
plant_list_link() { rm files/util/FILES.BBS && ln -s "$outside/secret" files/util/FILES.BBS; }
run_board plant_list_link
expect_status_3 "list link"
expect_stderr "list link" \
  "krvxw: cannot read files/util/FILES.BBS: symbolic link to $outside/secret outside the board"
[ "$(readlink board/files/util/FILES.BBS)" = "$outside/secret" ] || fail "list link: the link was replaced"
[ "$(md5sum < outside/secret)" = "$secret_sum" ] || fail "list link: the secret changed"
# grep -r does not follow the planted link: only what the run wrote is searched.
! grep -rlF TOPSECRET board > found.txt || { cat found.txt; fail "list link: the secret was copied"; }
for f in backup.bbs ALLFILES.TXT NEWFILES.TXT files/arc/FILES.BBS; do
  [ -s "board/$f" ] || fail "list link: $f was not written"
done
matches -F "LHA255.EXE" board/ALLFILES.TXT || fail "list link: the other areas are not listed"
! ls board/files/util/FILES.Bak board/files/util/FILES.BB\$ > /dev/null 2>&1 \
  || fail "list link: the area was rewritten"
expect_unlocked "list link"
echo "list link: ok"

# --- archives: a link off the board, and one that stays on it --------------------
make_zip outside/OUTSIDE.ZIP "OUTSIDE-DIZ-TEXT from a file off the board"
zip_sum=$(md5sum < outside/OUTSIDE.ZIP)
plant_archive_links() {
  ln -s "$outside/OUTSIDE.ZIP" files/arc/OUTSIDE.ZIP
  mkdir store
  make_zip store/INSIDE.ZIP "INSIDE-DIZ-TEXT kept in the board's store"
  ln -s ../../store/INSIDE.ZIP files/arc/INSIDE.ZIP
}
run_board plant_archive_links
expect_status_3 "archive link"
expect_stderr "archive link" \
  "krvxw: cannot read files/arc/OUTSIDE.ZIP: symbolic link to $outside/OUTSIDE.ZIP outside the board"
matches -F "INSIDE.ZIP" board/files/arc/FILES.BBS || fail "archive link: the inside archive is not listed"
matches -F "INSIDE-DIZ-TEXT" board/files/arc/FILES.BBS \
  || { cat board/files/arc/FILES.BBS; fail "archive link: the inside archive gave no description"; }
! grep -rlF OUTSIDE-DIZ board > found.txt || { cat found.txt; fail "archive link: the outside archive was read"; }
[ "$(md5sum < outside/OUTSIDE.ZIP)" = "$zip_sum" ] || fail "archive link: the outside archive changed"
[ -L board/files/arc/OUTSIDE.ZIP ] || fail "archive link: the link was replaced"
echo "archive link: ok"

# --- FIFOs -----------------------------------------------------------------------
plant_list_fifo() { rm files/util/FILES.BBS && mkfifo files/util/FILES.BBS; }
run_board plant_list_fifo
expect_status_3 "list FIFO"
expect_stderr "list FIFO" "krvxw: cannot read files/util/FILES.BBS: a FIFO, not a regular file"
[ -p board/files/util/FILES.BBS ] || fail "list FIFO: the FIFO was not left in place"
expect_unlocked "list FIFO"
# UPDATE reads the list itself, and leaves it as well.
status=0
(cd board && timeout 60 "$KRVXW" update "Tools.*" > out.txt 2> err.txt) || status=$?
expect_status_3 "list FIFO, update"
expect_stderr "list FIFO, update" "krvxw: cannot read files/util/FILES.BBS: a FIFO, not a regular file"
[ -p board/files/util/FILES.BBS ] || fail "list FIFO, update: the FIFO was not left in place"
echo "list FIFO: ok"

# CAVERN.ZIP has no description of its own, so its header is read; a FIFO
# named like an archive is no regular file, so the listing never has it.
plant_header_fifo() {
  rm files/games/CAVERN.hdr && mkfifo files/games/CAVERN.hdr
  mkfifo files/games/WAITING.ZIP
}
run_board plant_header_fifo
expect_status_3 "header FIFO"
expect_stderr "header FIFO" "krvxw: cannot read files/games/CAVERN.hdr: a FIFO, not a regular file"
{ [ -p board/files/games/CAVERN.hdr ] && [ -p board/files/games/WAITING.ZIP ]; } \
  || fail "header FIFO: a FIFO was not left in place"
! matches -F "WAITING.ZIP" board/files/games/FILES.BBS || fail "header FIFO: the FIFO was listed"
matches -F "CAVERN.ZIP" board/files/games/FILES.BBS || fail "header FIFO: the archive is not listed"
# The other upload is still described.
matches -F "LANDER" board/files/games/FILES.BBS || fail "header FIFO: LANDER.EXE is not listed"
expect_unlocked "header FIFO"
echo "header FIFO: ok"

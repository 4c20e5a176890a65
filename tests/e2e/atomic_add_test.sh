#!/usr/bin/env bash
# -diz adds a FILE_ID.DIZ to a copy of the archive that replaces it once
# dated. The lists give the size after the add. A run killed with SIGKILL,
# or ended by SIGTERM, while the archiver runs leaves the archive byte for
# byte and date as it was, and no process the archiver started outlives it;
# the copy a SIGKILL leaves behind is removed by the next add and never
# listed.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in zip unzip python3 iconv; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
cleanup() {
  # Whatever a failed check left running.
  if [ -f "$work/pids" ]; then
    while read -r pid; do kill -KILL "$pid" 2>/dev/null || true; done < "$work/pids"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

cp -R "$SOURCE_DIR/examples/board/." "$work/pristine/"
cd "$work/pristine"
./make_archives.sh >/dev/null
(cd files/arc && echo "data" > HAND.TXT && zip -q HAND.ZIP HAND.TXT && rm HAND.TXT \
  && touch -d "2020-01-01 10:00" HAND.ZIP \
  && printf 'HAND.ZIP    [00] A hand-written description\r\n' >> FILES.BBS)
cd "$work"
cp pristine/files/arc/HAND.ZIP original.zip
touch -r pristine/files/arc/HAND.ZIP original.zip
date_of() { stat -c %Y "$1"; }

# The archiver of the kill runs: zip adds to the copy, then the script
# waits on a child sleep; both pids go to $work/pids, then "ready".
cat > slow_add.sh <<EOF
#!/bin/sh
echo \$\$ >> "$work/pids"
zip -j -q "\$1" "\$2"
sleep 60 &
echo \$! >> "$work/pids"
echo ready >> "$work/pids.ready"
wait
EOF
slow_board() {
  rm -rf "$1"; cp -a pristine "$1"
  sed -i "s|ADD             \"zip -j -q \$(ARC) \$(DIZ)\"|ADD             \"sh $work/slow_add.sh \$(ARC) \$(DIZ)\"|" \
    "$1/krvx.ctl"
  grep -F "slow_add.sh" "$1/krvx.ctl" >/dev/null || fail "the slow archiver was not configured"
}
# Alive and not a zombie.
running() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}
all_gone() {
  local pid
  for _ in $(seq 100); do
    local alive=0
    while read -r pid; do
      if running "$pid"; then alive=1; fi
    done < pids
    [ "$alive" -eq 0 ] && return 0
    sleep 0.05
  done
  return 1
}
# Starts the slow run on board $1 and waits until the archiver changed the copy.
start_slow_run() {
  rm -f pids pids.ready
  (cd "$1" && exec "$KRVXW" filelist -diz > out.txt 2>&1) &
  run=$!
  for _ in $(seq 600); do [ -f pids.ready ] && break; sleep 0.05; done
  [ -f pids.ready ] || { cat "$1/out.txt"; fail "the archiver did not start"; }
  [ "$(wc -l < pids)" -eq 2 ] || fail "the archiver did not write its pids"
}
archive_as_it_was() {
  cmp -s "$1/files/arc/HAND.ZIP" original.zip || fail "$2: the archive's bytes changed"
  [ "$(date_of "$1/files/arc/HAND.ZIP")" = "$(date_of original.zip)" ] ||
    fail "$2: the archive's date changed"
}

# 1. A -diz run: the archive gets its FILE_ID.DIZ, keeps its date, and the
# lists give its size after the add.
cp -a pristine plain
(cd plain && "$KRVXW" filelist -diz > out.txt 2>&1) || { cat plain/out.txt; fail "filelist -diz failed"; }
unzip -l plain/files/arc/HAND.ZIP | matches "FILE_ID.DIZ" || fail "no FILE_ID.DIZ added"
[ "$(date_of plain/files/arc/HAND.ZIP)" = "$(date_of original.zip)" ] || fail "the archive's date changed"
size=$(stat -c %s plain/files/arc/HAND.ZIP)
[ "$size" -gt "$(stat -c %s original.zip)" ] || fail "the archive did not grow"
grep -a "^ HAND\.ZIP " plain/ALLFILES.TXT | matches " $size 01-01-20 " ||
  { grep -a "HAND" plain/ALLFILES.TXT; fail "ALLFILES.TXT does not give the size after the add ($size)"; }
[ -z "$(find plain/files/arc -name '.krvx-*')" ] || fail "a copy was left: $(ls -a plain/files/arc)"

# 2. SIGKILL while the archiver runs, after it changed the copy.
slow_board killed
start_slow_run killed
[ -f killed/files/arc/.krvx-HAND.ZIP ] || fail "the archiver does not work on a copy"
kill -KILL "$run"
wait "$run" 2>/dev/null || true
all_gone || fail "the archiver's processes outlived a SIGKILL of the run: $(cat pids)"
archive_as_it_was killed "SIGKILL"

# The next run removes the stale copy, adds again, and lists no copy.
sed -i "s|sh $work/slow_add.sh|zip -j -q|" killed/krvx.ctl
grep -F "ADD             \"zip -j -q \$(ARC) \$(DIZ)\"" killed/krvx.ctl >/dev/null || fail "zip was not configured back"
(cd killed && "$KRVXW" filelist -diz > out.txt 2>&1) || { cat killed/out.txt; fail "the run after the kill failed"; }
[ -z "$(find killed/files/arc -name '.krvx-*')" ] || fail "the stale copy was left: $(ls -a killed/files/arc)"
unzip -l killed/files/arc/HAND.ZIP | matches "FILE_ID.DIZ" || fail "no FILE_ID.DIZ added after the kill"
[ "$(date_of killed/files/arc/HAND.ZIP)" = "$(date_of original.zip)" ] || fail "the date changed after the kill"
if grep -a -i "krvx-" killed/files/arc/FILES.BBS killed/ALLFILES.TXT killed/NEWFILES.TXT; then
  fail "the stale copy was listed"
fi

# 3. SIGTERM while the archiver runs: the run ends with 128 + 15, the
# archive is as it was, no copy is left and nothing the archiver started runs.
slow_board termed
start_slow_run termed
kill -TERM "$run"
status=0
wait "$run" || status=$?
[ "$status" -eq 143 ] || { cat termed/out.txt; fail "SIGTERM: exit status $status, not 143"; }
all_gone || fail "the archiver's processes outlived the interrupted run: $(cat pids)"
archive_as_it_was termed "SIGTERM"
[ -z "$(find termed/files/arc -name '.krvx-*')" ] || fail "SIGTERM: a copy was left: $(ls -a termed/files/arc)"

echo "atomic add: ok"

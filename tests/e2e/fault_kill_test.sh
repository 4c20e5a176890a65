#!/usr/bin/env bash
# FILELIST on a board of 60 areas, killed with SIGKILL at 50 moments spread
# over the whole run (seeded, so a failure can be replayed with the same
# KILL_SEED). After each kill every FILES.BBS is byte for byte its old or its
# new content, a backup.bbs written by the killed run restores the old
# content, and the next run completes with every list in its new form.
# The board has the example's two LIST blocks: after a kill each file list
# is missing (there was none) or whole, and so is the file database.
# Then SIGTERM, SIGINT and SIGHUP at moments inside the run: the run ends
# with 128 + the signal, its log says it was interrupted and closes, every
# list is old or new, no temporary file is left and the lock is free.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
areas=${KILL_AREAS:-60}
kills=${KILL_COUNT:-50}
RANDOM=${KILL_SEED:-1009}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

LISTS=1 bash "$here/lib/make_board.sh" "$work/pristine" "$areas" 400
cd "$work"
lists() { (cd "$1" && md5sum files/*/FILES.BBS); }
# The file lists without the time they were made.
filelists() {
  for f in ALLFILES.TXT NEWFILES.TXT; do
    if [ -f "$1/$f" ]; then
      printf '%s ' "$f"; sed 's/listed [0-9A-Za-z-]* at [0-9:]*//' "$1/$f" | md5sum
    else
      echo "$f missing"
    fi
  done
}
lists pristine > old.md5

# The new content, from an uninterrupted run; a second run must not change it.
reference() {
  rm -rf ref; cp -R pristine ref
  (cd ref && "$KRVXW" filelist > out.txt 2>&1) || { cat ref/out.txt; fail "reference run failed"; }
  lists ref > new.md5
  filelists ref > newlists.md5
  grep -q missing newlists.md5 && fail "the reference run wrote no file lists"
  (cd ref && "$KRVXW" filelist > out.txt 2>&1) || fail "second reference run failed"
  lists ref | cmp -s - new.md5 || fail "a second run changed the lists: the check would be void"
  filelists ref | cmp -s - newlists.md5 || fail "a second run changed the file lists"
  ref_day=$(date +%F)
}
reference
cmp -s old.md5 new.md5 && fail "the run changes no list"

# The run's length, from three timed runs.
best=""
for _ in 1 2 3; do
  rm -rf t; cp -R pristine t
  start=$(date +%s%N)
  (cd t && "$KRVXW" filelist > out.txt 2>&1)
  took=$(( ($(date +%s%N) - start) / 1000 ))
  [ -z "$best" ] || [ "$took" -lt "$best" ] && best=$took
done
echo "a run takes ${best} us; killing at ${kills} moments from 0 to $((best * 12 / 10)) us"

# What state each list is in after a kill: o(ld), n(ew) or x (neither).
states() {
  (cd t && md5sum files/*/FILES.BBS) | awk 'FILENAME == ARGV[1] { old[$2] = $1; next }
    FILENAME == ARGV[2] { nw[$2] = $1; next }
    { if ($1 == nw[$2]) n++; else if ($1 == old[$2]) o++; else { x++; print "bad " $2 > "/dev/stderr" } }
    END { printf "%d %d %d\n", o, n, x }' old.md5 new.md5 -
}

histogram=""
restored=0 leftovers=0 finished=0 in_backup=0 in_database=0 in_lists=0
for ((k = 1; k <= kills; k++)); do
  [ "$(date +%F)" = "$ref_day" ] || reference   # the default lines carry the date
  rm -rf t; cp -R pristine t
  delay=$(( (RANDOM * 32768 + RANDOM) % (best * 12 / 10 + 1) ))
  (cd t && exec "$KRVXW" filelist > out.txt 2>&1) &
  pid=$!
  sleep "$(printf '0.%06d' "$delay")"
  kill -KILL "$pid" 2>/dev/null || true
  status=0; wait "$pid" 2>/dev/null || status=$?
  [ "$status" -eq 137 ] || [ "$status" -eq 0 ] || { cat t/out.txt; fail "kill $k: run exited $status"; }
  [ "$status" -eq 0 ] && finished=$((finished + 1))
  read -r _ n x < <(states)
  [ "$x" -eq 0 ] || fail "kill $k after ${delay} us: $x lists are neither old nor new"
  histogram+=" $n"
  while read -r name sum _; do
    [ "$sum" = missing ] || grep -qxF "$name $sum  -" newlists.md5 \
      || fail "kill $k: $name is neither missing nor whole"
  done < <(filelists t)
  ls t/*.\$\$\$ > /dev/null 2>&1 && in_lists=$((in_lists + 1))
  ls t/files/*/FILES.BB\$ > /dev/null 2>&1 && leftovers=$((leftovers + 1))
  [ -f t/backup.bbs.tmp ] && in_backup=$((in_backup + 1))
  [ -f t/files.db.tmp ] && in_database=$((in_database + 1))
  if [ "$n" -gt 0 ] && [ ! -f t/backup.bbs ]; then
    fail "kill $k: lists were changed but no backup.bbs was written"
  fi
  [ ! -f t/backup.bbs ] || cp t/backup.bbs saved.bbs

  # The next run completes and brings every list to its new content.
  (cd t && "$KRVXW" filelist > out.txt 2>&1) || { cat t/out.txt; fail "kill $k: the next run failed"; }
  lists t | cmp -s - new.md5 || fail "kill $k: the next run left lists that are not the new ones"
  filelists t | cmp -s - newlists.md5 || fail "kill $k: the next run's file lists are not whole"
  ! ls t/files/*/FILES.BB\$ > /dev/null 2>&1 || fail "kill $k: the next run left a temporary list"

  # What the killed run saved puts the old lists back.
  if [ -f saved.bbs ] && [ "$status" -ne 0 ]; then
    (cd t && "$KRVXW" restore ../saved.bbs > out.txt 2>&1) || { cat t/out.txt; fail "kill $k: restore failed"; }
    lists t | cmp -s - old.md5 || fail "kill $k: restore did not give back the old lists"
    restored=$((restored + 1))
  fi
  rm -f saved.bbs
done
echo "new lists per kill (of $areas):$histogram"
echo "runs that finished before their kill: $finished; kills that left a FILES.BB\$: $leftovers;" \
  "in backup.bbs: $in_backup; in file lists: $in_lists; in files.db: $in_database;" \
  "backups restored: $restored"
# --- signals that ask the run to stop ------------------------------------------
# Each signal at moments from a quarter of the run to nearly its end.
interrupted=0
for sig in TERM INT HUP; do
  number=$(kill -l "$sig")
  for percent in 25 45 65 85; do
    [ "$(date +%F)" = "$ref_day" ] || reference
    rm -rf t; cp -R pristine t
    (cd t && exec "$KRVXW" filelist > out.txt 2> err.txt) &
    pid=$!
    sleep "$(printf '0.%06d' $((best * percent / 100)))"
    kill -"$sig" "$pid" 2>/dev/null || true
    status=0; wait "$pid" 2>/dev/null || status=$?
    what="SIG$sig at $percent%"
    read -r _ _ x < <(states)
    [ "$x" -eq 0 ] || fail "$what: $x lists are neither old nor new"
    leftover=$(find t \( -name 'FILES.BB$' -o -name '*.$$$' -o -name '*.tmp' -o -name '*.~*' \) -print)
    [ -z "$leftover" ] || fail "$what: temporary files left: $leftover"
    ! command -v flock > /dev/null || flock -n t/korvex.lck true || fail "$what: the lock is still held"
    if [ "$status" -eq 0 ]; then
      [ ! -s t/err.txt ] || { cat t/err.txt; fail "$what: a finished run wrote to standard error"; }
      continue
    fi
    [ "$status" -eq $((128 + number)) ] || { cat t/out.txt t/err.txt; fail "$what: exited $status"; }
    interrupted=$((interrupted + 1))
    [ "$(cat t/err.txt)" = "krvxw: interrupted by SIG$sig" ] || { cat t/err.txt; fail "$what: standard error"; }
    # The interrupt, then the closing lines.
    tail -4 t/korvex.log | tr -d '\r' | awk -v told="krvxw: interrupted by SIG$sig" '
      NR == 1 { ok = index($0, " KVX0 " told) > 0 } NR == 2 { ok = ok && / KVX0 active: / }
      NR == 3 { ok = ok && / KVX0 shutdown$/ } NR == 4 { ok = ok && /\[ KRVX finished \]/ }
      END { exit !(ok && NR == 4) }' \
      || { tail -4 t/korvex.log; fail "$what: the log does not end with the interrupt and its closing lines"; }
    (cd t && "$KRVXW" filelist > out.txt 2>&1) || { cat t/out.txt; fail "$what: the next run failed"; }
    lists t | cmp -s - new.md5 || fail "$what: the next run left lists that are not the new ones"
  done
done
[ "$interrupted" -gt 0 ] || fail "no signal came before the run had finished"
echo "runs stopped by a signal: $interrupted of 12"
echo "fault_kill: ok"

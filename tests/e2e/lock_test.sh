#!/usr/bin/env bash
# Two runs on one board: while another process holds korvex.lck, FILELIST,
# UPDATE and RESTORE touch nothing and end with status 5; CONFIG still runs;
# once the holder is killed the next run goes ahead. A directory without
# krvx.ctl is no board: a run there leaves nothing behind. Each refusal is
# told on standard error.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v flock >/dev/null || { echo "SKIP: flock(1) is not installed"; exit 0; }
work=$(mktemp -d)
holder=""
cleanup() { [ -z "$holder" ] || kill -9 "$holder" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
mkdir "$work/empty"
for mode in filelist update restore; do
  status=0
  (cd "$work/empty" && "$KRVXW" "$mode") > "$work/empty.txt" 2>&1 || status=$?
  [ "$status" -eq 1 ] || { cat "$work/empty.txt"; fail "$mode without krvx.ctl exited $status, not 1"; }
  [ -z "$(ls -A "$work/empty")" ] || { ls -A "$work/empty"; fail "$mode without krvx.ctl left files"; }
done
rm -rf "$work/empty" "$work/empty.txt"

cp -R "$SOURCE_DIR/examples/board/." "$work/"
cd "$work"
snapshot() { find . -type f ! -name korvex.lck ! -name out.txt ! -name err.txt ! -name '*.md5' -print0 | sort -z | xargs -0 md5sum; }

# A run first, so that backup.bbs exists for RESTORE.
"$KRVXW" filelist -nolst > out.txt 2>&1 || { cat out.txt; fail "first filelist failed"; }

# The holder is the process that sleeps, so killing it drops the lock.
( exec 9>korvex.lck; flock 9; exec sleep 600 ) &
holder=$!
for _ in $(seq 100); do flock -n korvex.lck true 2>/dev/null || break; sleep 0.05; done
flock -n korvex.lck true 2>/dev/null && fail "the holder never took the lock"
snapshot > before.md5
message="another korvex is working in this directory (korvex.lck is locked): nothing done"
for args in "filelist -nolst" "update Tools.*" "restore"; do
  status=0
  # shellcheck disable=SC2086
  "$KRVXW" $args > out.txt 2> err.txt || status=$?
  [ "$status" -eq 5 ] || { cat out.txt err.txt; fail "$args while locked exited $status, not 5"; }
  grep -qF "$message" out.txt || { cat out.txt; fail "$args while locked: no message"; }
  [ "$(cat err.txt)" = "krvxw: cannot lock korvex.lck: another korvex holds it" ] \
    || { cat err.txt; fail "$args while locked: standard error"; }
done
snapshot > after.md5
cmp -s before.md5 after.md5 || { diff before.md5 after.md5; fail "a locked run touched the board"; }

"$KRVXW" config > out.txt 2>&1 || { cat out.txt; fail "config refused while locked"; }

kill -9 "$holder"; wait "$holder" 2>/dev/null || true; holder=""
status=0
"$KRVXW" filelist -nolst > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "filelist after the holder died exited $status"; }
echo "lock: ok"

#!/usr/bin/env bash
# krvxp stopped by SIGTERM while its status screen is drawn: the screen and
# its clock stop, the terminal is given back, the failure line and the
# closing lines follow on the normal screen, and the status is 143.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 0; }
work=$(mktemp -d)
session="korvex-int-$$"
# A server of our own: on the shared one, the last session of another test
# ending stops the server under our next command ("server exited
# unexpectedly").
tm() { tmux -L "$session" "$@"; }
cleanup() { tm kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# Every file of the board runs a command that sleeps: the run lasts seconds.
mkdir -p "$work/board/tmp"
cd "$work/board"
printf '%s\n' 'CTL.FILEAREA_CTL "filearea.ctl"' 'LOG.LOGFILE "korvex.log"' \
  'LOG.MODULE.KORVEX    + +  + +  + +  + +  - -  - -' 'BBS.FILES_BBS "FILES.BBS"' \
  'BBS.FILES_IGNORE "FILES.*"' 'ARC.TMP_DIR "tmp/"' 'ARC.EXTERNAL SLOW' '    IDENT    0,534C4F57' \
  '    EXTRACT  "sleep 0.1"' '    NO_DESC  "slow archive"' 'END ARC' > krvx.ctl
for i in $(seq 1 10); do
  mkdir -p "files/a$i"
  printf 'FileArea A%d\n  Desc Area %d\n  Download files/a%d/\nEnd FileArea\n' "$i" "$i" "$i" >> filearea.ctl
  for j in 1 2 3 4 5; do printf 'SLOW archive' > "files/a$i/F$j.ARC"; done
done

# The shell stays after krvxp, so the pane shows what it left behind.
tm -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
  "cd '$work/board' && LANG=C.UTF-8 sh -c 'echo \$\$ > pid; exec \"$KRVXP\" filelist 2> err.txt';
   echo \$? > status; sleep 30"
for _ in $(seq 1 50); do
  sleep 0.1
  tm capture-pane -p -t "$session" | grep -q "Current Progress" && break
done
[ "$(tm display -p -t "$session" '#{alternate_on}')" = 1 ] || fail "the status screen was not drawn"
kill -TERM "$(cat pid)"
for _ in $(seq 1 100); do
  [ -s status ] && break
  sleep 0.1
done
[ -s status ] || fail "krvxp did not end after SIGTERM"
[ "$(cat status)" = 143 ] || fail "krvxp exited $(cat status), not 143"
sleep 0.2
[ "$(tm display -p -t "$session" '#{alternate_on}')" = 0 ] || fail "alternate screen not left"
[ "$(tm display -p -t "$session" '#{cursor_flag}')" = 1 ] || fail "cursor not shown again"
[ "$(cat err.txt)" = "krvxp: interrupted by SIGTERM" ] || fail "standard error: $(cat err.txt)"
after=$(tm capture-pane -p -t "$session")
grep -q "active: " <<<"$after" || fail "closing lines not on the normal screen: $after"
grep -aq "krvxp: interrupted by SIGTERM" korvex.log || fail "the log does not say it was interrupted"
! find files -name 'FILES.BB$' | grep -q . || fail "a temporary list was left"
echo "interrupted status screen: ok"

#!/usr/bin/env bash
# krvxp draws its status screen on a real terminal (tmux), and gives the
# terminal back when it ends.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 0; }
work=$(mktemp -d)
session="korvex-$$"
cleanup() { tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# A board whose external archiver is slow: every new "archive" (signature
# SLOW) costs a command that sleeps, which holds the screen a while.
mkdir -p "$work/board"
cd "$work/board"
cat > krvx.ctl <<'EOT'
CTL.FILEAREA_CTL "filearea.ctl"
LOG.LOGFILE "korvex.log"
LOG.MODULE.KORVEX    + +  + +  + +  + +  - -  - -
LOG.MODULE.READFILE  + +  + +  + +  + +  - -  - -
BBS.FILES_BBS "FILES.BBS"
BBS.FILES_IGNORE "FILES.*"
ARC.TMP_DIR "tmp/"
ARC.EXTERNAL SLOW
    IDENT    0,534C4F57
    EXTRACT  "sleep 0.05"
    NO_DESC  "slow archive"
END ARC
EOT
mkdir -p tmp
: > filearea.ctl
for i in $(seq 1 20); do
  mkdir -p "files/a$i"
  printf 'FileArea A%d\n  Desc Area number %d\n  Download files/a%d/\nEnd FileArea\n' "$i" "$i" "$i" >> filearea.ctl
  for j in 1 2 3 4 5; do printf 'SLOW archive' > "files/a$i/F$j.ARC"; done
done

tmux -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
  "cd '$work/board' && LANG=C.UTF-8 '$KRVXP' filelist; echo \$? > '$work/status'; sleep 30"

# Wait for the screen to appear, then read it.
seen=""
for _ in $(seq 1 50); do
  sleep 0.1
  screen=$(tmux capture-pane -p -t "$session")
  if grep -q "Current Progress" <<<"$screen"; then seen=1; break; fi
done
[ -n "$seen" ] || fail "no status screen: $screen"
[ "$(tmux display -p -t "$session" '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"
first=$(sed -n 1p <<<"$screen")
[[ "$first" == "╔═ FileArea ═"* ]] || fail "frame: $first"
grep -q "║.*│" <<<"$screen" || fail "pane borders missing"
grep -q "Tracking" <<<"$screen" || fail "log window missing"
grep -q "Elapsed time" <<<"$screen" || fail "clock missing"
grep -q "▒" <<<"$screen" || fail "progress bar missing"
grep -q "Korvexium 1.09a" <<<"$screen" || fail "product label missing"

for _ in $(seq 1 300); do
  [ -s "$work/status" ] && break
  sleep 0.1
done
[ -s "$work/status" ] || fail "krvxp did not finish"
[ "$(cat "$work/status")" = 0 ] || fail "krvxp exited $(cat "$work/status")"
grep -q "slow archive" files/a1/FILES.BBS || fail "the external archiver was not run"
sleep 0.2
[ "$(tmux display -p -t "$session" '#{alternate_on}')" = 0 ] || fail "alternate screen not left"
[ "$(tmux display -p -t "$session" '#{cursor_flag}')" = 1 ] || fail "cursor not shown again"
after=$(tmux capture-pane -p -t "$session")
grep -q "active: " <<<"$after" || fail "closing lines not on the normal screen: $after"
echo "status screen: ok"

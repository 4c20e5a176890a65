#!/usr/bin/env bash
# krvxp draws its status screen on a real terminal (tmux) of at least 80 x 25,
# gives the terminal back when it ends, and shows the log window's lines on
# the normal screen then. On a smaller terminal, or one that shrinks, it runs
# as with -std.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 0; }
work=$(mktemp -d)
socket="korvex-$$"
# A server of our own: on the shared one, the last session of another test
# ending stops the server under our next command ("server exited
# unexpectedly").
tm() { tmux -L "$socket" "$@"; }
cleanup() { tm kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# A board whose external archiver is slow: every new "archive" (signature
# SLOW) costs a command that sleeps, which holds the screen a while.
make_board() {
rm -rf "$work/board" "$work/status"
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
}

# Starts krvxp filelist on a fresh board in a terminal of COLS x ROWS.
# Each run has a window of its own; the one before goes once the new one
# is there, so the server is never left without a session.
runs=0
start() {
  make_board
  local before="run$runs"
  runs=$((runs + 1))
  tm -f /dev/null new-session -d -s "run$runs" -x "$1" -y "$2" \
    "cd '$work/board' && LANG=C.UTF-8 '$KRVXP' filelist; echo \$? > '$work/status'; sleep 30"
  tm kill-session -t "$before" 2>/dev/null || true
  target="run$runs"
}

wait_for_screen() {
  seen=""
  for _ in $(seq 1 50); do
    sleep 0.1
    screen=$(tm capture-pane -p -t "$target")
    if grep -q "Current Progress" <<<"$screen"; then seen=1; break; fi
  done
  [ -n "$seen" ] || fail "no status screen: $screen"
}

wait_for_end() {
  for _ in $(seq 1 300); do
    [ -s "$work/status" ] && break
    sleep 0.1
  done
  [ -s "$work/status" ] || fail "krvxp did not finish"
  [ "$(cat "$work/status")" = 0 ] || fail "krvxp exited $(cat "$work/status")"
  sleep 0.2
}

# The whole pane with its history, one line per row.
pane() { tm capture-pane -p -J -S - -t "$target"; }

start 80 25
# Wait for the screen to appear, then read it.
wait_for_screen
[ "$(tm display -p -t "$target" '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"
first=$(sed -n 1p <<<"$screen")
[[ "$first" == "╔═ FileArea ═"* ]] || fail "frame: $first"
grep -q "║.*│" <<<"$screen" || fail "pane borders missing"
grep -q "Tracking" <<<"$screen" || fail "log window missing"
grep -q "Elapsed time" <<<"$screen" || fail "clock missing"
grep -q "▒" <<<"$screen" || fail "progress bar missing"
grep -q "Korvexium 1.09a" <<<"$screen" || fail "product label missing"

wait_for_end
grep -q "slow archive" files/a1/FILES.BBS || fail "the external archiver was not run"
[ "$(tm display -p -t "$target" '#{alternate_on}')" = 0 ] || fail "alternate screen not left"
[ "$(tm display -p -t "$target" '#{cursor_flag}')" = 1 ] || fail "cursor not shown again"
after=$(pane)
grep -q "active: " <<<"$after" || fail "closing lines not on the normal screen: $after"
# The log window's lines follow on the normal screen, in order.
grep -A1 "reading all fileareas into memory" <<<"$after" | grep -q "files/a1/FILES.BBS" \
  || fail "the log window's lines are not on the normal screen: $after"
grep -q "A20 : Area number 20" <<<"$after" || fail "the last area's line is missing: $after"
echo "status screen: ok"

# Too small from the start: plain lines, and one line that says why.
start 70 20
wait_for_end
after=$(pane)
grep -qx "krvxp: terminal is 70x20, below 80x25: running as with -std" <<<"$after" \
  || fail "no line about the small terminal: $after"
grep -q "Current Progress" <<<"$after" && fail "the screen was drawn on 70 x 20"
grep -q "A20 : Area number 20" <<<"$after" || fail "no plain lines on 70 x 20: $after"
echo "small terminal: ok"

# Shrinking while the screen is drawn: the screen goes, its lines so far
# come back, and the run goes on with plain lines.
start 80 25
wait_for_screen
tm resize-window -t "$target" -x 70 -y 20
left=""
for _ in $(seq 1 50); do
  sleep 0.1
  if [ "$(tm display -p -t "$target" '#{alternate_on}')" = 0 ]; then left=1; break; fi
done
[ -n "$left" ] || fail "the screen was not left when the terminal shrank"
wait_for_end
[ "$(tm display -p -t "$target" '#{cursor_flag}')" = 1 ] || fail "cursor not shown after the shrink"
after=$(pane)
grep -qx "krvxp: terminal shrank to 70x20, below 80x25: going on as with -std" <<<"$after" \
  || fail "no line about the shrink: $after"
sed -n '/terminal shrank/,$p' <<<"$after" | grep -q "reading all fileareas into memory" \
  || fail "the log window's lines do not follow the shrink: $after"
grep -q "A20 : Area number 20" <<<"$after" || fail "no plain lines after the shrink: $after"
grep -q "active: " <<<"$after" || fail "no closing lines after the shrink: $after"
echo "shrinking terminal: ok"

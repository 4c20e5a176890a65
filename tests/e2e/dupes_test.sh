#!/usr/bin/env bash
# --dupes on a small board: files in more than one area by name and by
# content, nothing written, a progress line only on a terminal.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
board="$work/board"
mkdir -p "$board/files/util" "$board/files/games" "$board/files/misc" "$board/tmp"
cp -R "$SOURCE_DIR/examples/board/templates" "$board/"
awk '/^LIST /{skip=1} !skip{print} /^END LIST/{skip=0}' "$SOURCE_DIR/examples/board/krvx.ctl" \
  > "$board/krvx.ctl"
{
  printf 'FileArea UTIL\n  Desc  Utilities\n  Download files/util/\n  ACS Normal\nEnd FileArea\n'
  printf 'FileArea GAMES\n  Desc  Games\n  Download files/games/\n  ACS Normal\nEnd FileArea\n'
  printf 'FileArea MISC\n  Desc  Odds and ends\n  Download files/misc/\n  ACS Normal\nEnd FileArea\n'
} > "$board/filearea.ctl"
cd "$board/files"
for area in util games misc; do printf 'X.ZIP  listed\r\n' > "$area/FILES.BBS"; done
printf 'the same bytes\n' > util/TOOL.ZIP
printf 'other content!\n' > games/tool.zip       # same name and size, other content
printf 'the same bytes\n' > misc/COPY.ZIP        # same content as util/TOOL.ZIP
printf 'twin in one area\n' > misc/ONE.ZIP
printf 'twin in one area\n' > misc/TWO.ZIP       # same content, but one area only
: > util/EMPTY.TXT
: > games/NOTHING.TXT                            # empty files share no content
printf 'the same bytes\n' > games/A.HDR          # ignored by BBS.FILES_IGNORE
printf 'x%.0s' {1..15} > "$work/outside"         # a link off the board is not read
ln -s "$work/outside" misc/LINK.ZIP
cd "$board"

snapshot() { find . -printf '%p %s %T@ %y\n' | sort; find . -type f -exec md5sum {} + | sort; }
snapshot > "$work/before"

status=0
"$KRVXW" --dupes > "$work/out.txt" 2> "$work/err.txt" || status=$?
[ "$status" -eq 0 ] || { cat "$work/out.txt" "$work/err.txt"; fail "--dupes exited $status"; }
cat > "$work/want.txt" <<EOT
same name TOOL.ZIP
  UTIL   $board/files/util/TOOL.ZIP
  GAMES  $board/files/games/tool.zip

same content, 15 bytes, CRC-32 $(printf 'the same bytes\n' | python3 -c 'import sys, zlib; print("%08X" % zlib.crc32(sys.stdin.buffer.read()))')
  UTIL  $board/files/util/TOOL.ZIP
  MISC  $board/files/misc/COPY.ZIP

8 files; groups in more than one area: 1 by name, 1 by content
EOT
cmp "$work/out.txt" "$work/want.txt" || { diff "$work/out.txt" "$work/want.txt" >&2; fail "report"; }
matches -x "krvxw: cannot read $board/files/misc/LINK.ZIP: .*; left out of the content check" "$work/err.txt" \
  || fail "the link off the board is not told: $(cat "$work/err.txt")"
[ "$(wc -l < "$work/err.txt")" -eq 1 ] || fail "standard error: $(cat "$work/err.txt")"
snapshot > "$work/after"
cmp "$work/before" "$work/after" || { diff "$work/before" "$work/after" >&2; fail "--dupes changed the board"; }

# With mode words and -C, still only the report.
status=0
(cd / && "$KRVXW" filelist -C "$board" --dupes > "$work/out2.txt" 2> /dev/null) || status=$?
[ "$status" -eq 0 ] || fail "filelist --dupes exited $status"
cmp "$work/out.txt" "$work/out2.txt" || fail "filelist -C --dupes gave another report"
snapshot > "$work/after"
cmp "$work/before" "$work/after" || fail "filelist --dupes changed the board"

# On a terminal a progress line comes first and is blanked again.
if command -v script > /dev/null; then
  script -qec "$KRVXW --dupes" /dev/null > "$work/tty.txt" 2>&1 < /dev/null || true
  matches -F 'listing area 3 of 3' "$work/tty.txt" || fail "no progress on a terminal: $(cat -A "$work/tty.txt")"
  matches -F 'reading file 6 of 6' "$work/tty.txt" || fail "no reading progress: $(cat -A "$work/tty.txt")"
fi
! matches $'\r' "$work/out.txt" || fail "progress written to a pipe"
echo "ok"

#!/usr/bin/env bash
# Builds a scratch board for the end-to-end tests:
#   make_board.sh DIR AREAS [COMMENT_LINES]
# Every area aNNN has a FILES.BBS with a comment header of COMMENT_LINES lines
# (default 200), twelve listed files that are on disk, four listed files that
# are gone and eight files on disk that are not listed yet. krvx.ctl is the
# example board's without its LIST blocks, plus LST.FILEBASE "files.db".
set -euo pipefail
dir=$1 areas=$2 comments=${3:-200}
src=${SOURCE_DIR:?SOURCE_DIR must name the checkout}
mkdir -p "$dir/files" "$dir/tmp"
cp -R "$src/examples/board/templates" "$dir/"
if [ "${LISTS:-0}" = 1 ]; then
  cp "$src/examples/board/krvx.ctl" "$dir/krvx.ctl"
else
  awk '/^LIST /{skip=1} !skip{print} /^END LIST/{skip=0}' "$src/examples/board/krvx.ctl" > "$dir/krvx.ctl"
fi
printf 'LST.FILEBASE        "files.db"\n' >> "$dir/krvx.ctl"
{
  printf 'FileDivisionBegin Gen Normal . Generated areas\n'
  for ((a = 1; a <= areas; a++)); do
    printf 'FileArea A%03d\n  Desc  Generated area %d\n  Download files/a%03d/\n  ACS Normal\nEnd FileArea\n' \
      "$a" "$a" "$a"
  done
  printf 'FileDivisionEnd\n'
} > "$dir/filearea.ctl"
for ((a = 1; a <= areas; a++)); do
  area="$dir/files/a$(printf %03d "$a")"
  mkdir -p "$area"
  awk -v a="$a" -v comments="$comments" 'BEGIN {
    ORS = "\r\n"
    print "----------------------------------------------------------------"
    for (c = 1; c < comments; c++)
      printf "  area %d, comment line %d: the quick brown fox jumps over the lazy dog\r\n", a, c
    for (f = 1; f <= 12; f++) {
      printf "F%04d.DAT   [%02d] File %d of area %d, listed and present\r\n", f, f, f, a
      print  "                   a second line of its description"
    }
    for (f = 13; f <= 16; f++)
      printf "F%04d.DAT   [%02d] File %d of area %d, listed but gone\r\n", f, f, f, a
  }' > "$area/FILES.BBS"
  for f in 1 2 3 4 5 6 7 8 9 10 11 12 17 18 19 20 21 22 23 24; do
    printf 'data %d %d\n' "$a" "$f" > "$area/F$(printf %04d "$f").DAT"
  done
done

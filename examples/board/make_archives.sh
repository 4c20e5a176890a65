#!/usr/bin/env bash
# Sets up the example board: makes its ZIP and RAR archives and gives every
# file a date, since a checkout keeps neither. Run it once in a copy of the
# board, from the board's folder: ./make_archives.sh
#
# Needs zip (Debian's zip), python3 for tools/make_rar.py, and iconv. The
# FILE_ID.DIZ texts are in diz/, written in UTF-8 and turned into CP437 with
# DOS line ends here. Files of the last weeks are dated relative to today, so
# the lists always show some new files.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for tool in zip python3 iconv; do
  command -v "$tool" >/dev/null || { echo "make_archives.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/board-arc.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The members of an archive: a program of about KB kilobytes, a short
# READ.ME and, when a DIZ text is named, its FILE_ID.DIZ.
members() {
  local base=$1 kb=$2 diz=$3 date=$4
  rm -rf "$work/m" && mkdir -p "$work/m"
  head -c $((kb * 1024)) < <(yes "$base of the example board") > "$work/m/$base.EXE"
  printf '%s\r\n\r\nUnpack into a folder of its own and run %s.EXE.\r\n' \
    "$base" "$base" > "$work/m/READ.ME"
  if [ "$diz" != - ]; then
    iconv -f UTF-8 -t CP437 "diz/$diz.txt" | sed 's/$/\r/' > "$work/m/FILE_ID.DIZ"
  fi
  touch -d "$date" "$work/m/"*
}

# kind: zip, rar, or file (a file of the checkout that only gets its date).
# diz: the text in diz/, or - for an archive without a FILE_ID.DIZ.
while read -r kind path kb diz date; do
  case "$kind" in
    ''|'#'*) continue ;;
    zip)
      members "$(basename "${path%.*}")" "$kb" "$diz" "$date"
      rm -f "$path"
      # -X: no Unix extras, as a DOS zip; -n .EXE stores the program.
      (cd "$work/m" && zip -q -X -n .EXE "$work/out.zip" ./*)
      mv "$work/out.zip" "$path"
      ;;
    rar)
      members "$(basename "${path%.*}")" "$kb" "$diz" "$date"
      python3 tools/make_rar.py "$path" "$work/m/"*
      ;;
    file) ;;
    *) echo "make_archives.sh: unknown kind $kind" >&2; exit 1 ;;
  esac
  touch -d "$date" "$path"
done <<'TABLE'
# kind path                    KB   diz       date
file  files/util/PKZ204G.EXE   -    -         1993-02-01 09:00
zip   files/util/LIST90H.ZIP   58   LIST90H   1995-06-14 10:20
zip   files/util/DUSAGE13.ZIP  12   DUSAGE13  1997-09-30 19:45
zip   files/util/FM2_305.ZIP   402  FM2_305   1996-03-22 16:10
file  files/util/NEWTOOL.COM   -    -         3 days ago 21:12
zip   files/util/DIRSORT2.ZIP  18   DIRSORT2  1 day ago 18:30

file  files/arc/ARJ241A.EXE    -    -         1994-05-10 02:41
file  files/arc/LHA255.EXE     -    -         1993-11-20 14:00
zip   files/arc/ZOO210.ZIP     40   ZOO210    1991-08-02 12:00
zip   files/arc/SQUASH11.ZIP   96   SQUASH11  1995-11-01 23:05
zip   files/arc/SHRINK30.ZIP   31   SHRINK30  4 days ago 20:16
zip   files/arc/PKLITE15.ZIP   44   -         5 days ago 07:50

zip   files/comms/QTERM42.ZIP  310  QTERM42   1996-07-19 17:30
file  files/comms/ZMODEM.DOC   -    -         1992-04-03 10:00
zip   files/comms/FDNODE21.ZIP 75   FDNODE21  1997-02-11 22:22
zip   files/comms/MAILR110.ZIP 264  MAILR110  1998-05-05 03:15
zip   files/comms/TOSSR40.ZIP  188  TOSSR40   6 days ago 04:01
file  files/comms/FIDOTECH.TXT -    -         9 days ago 12:12

zip   files/bbs/USREDIT3.ZIP   66   USREDIT3  1996-10-02 20:00
zip   files/bbs/DOORKIT5.ZIP   140  DOORKIT5  1995-04-28 11:11
zip   files/bbs/BBSLOG22.ZIP   52   BBSLOG22  1998-01-17 09:30
zip   files/bbs/ANSIMENU.ZIP   85   ANSIMENU  10 days ago 22:48
zip   files/bbs/WFCSCRN.ZIP    22   WFCSCRN   20 days ago 15:05

rar   files/prog/CSNIP97.RAR   480  CSNIP97   1997-08-12 13:37
rar   files/prog/ASMLIB12.RAR  61   ASMLIB12  1995-02-14 18:00
rar   files/prog/TPUTIL60.RAR  117  TPUTIL60  1994-09-09 09:09
rar   files/prog/SVGAKIT2.RAR  230  SVGAKIT2  2 days ago 23:59
rar   files/prog/CRCLIB10.RAR  14   -         8 days ago 10:30

zip   files/virus/VSCAN299.ZIP 420  VSCAN299  1998-03-02 06:00
zip   files/virus/VCLEAN12.ZIP 150  VCLEAN12  1997-06-21 21:21
zip   files/virus/INTEGR30.ZIP 48   INTEGR30  1996-12-05 15:40
zip   files/virus/VSCAN300.ZIP 455  VSCAN300  1 day ago 06:00

zip   files/games/DOOM19S.ZIP  2300 DOOM19S   1995-02-01 12:00
zip   files/games/TETRIS.ZIP   4    TETRIS    1992-10-10 10:10
zip   files/games/STARLANE.ZIP 270  STARLANE  1996-05-30 19:19
zip   files/games/CAVERN.ZIP   90   -         2 days ago 22:41
file  files/games/CAVERN.hdr   -    -         2 days ago 22:41
file  files/games/LANDER.EXE   -    -         4 days ago 08:15
file  files/games/LANDER.hdr   -    -         4 days ago 08:15
zip   files/games/ROGUE54.ZIP  110  ROGUE54   1 day ago 17:00

zip   files/demos/CRYSTAL.ZIP  980  CRYSTAL   1994-08-20 01:30
zip   files/demos/MOTION93.ZIP 640  MOTION93  1993-12-27 04:44
zip   files/demos/SECOND.ZIP   1400 SECOND    3 days ago 19:39

zip   files/music/TRACKR30.ZIP 350  TRACKR30  1995-10-10 10:10
zip   files/music/MODPLAY2.ZIP 120  MODPLAY2  1994-01-15 16:00
file  files/music/AURORA.MOD   -    -         1996-02-02 02:02
zip   files/music/NIGHTFLY.ZIP 1900 NIGHTFLY  12 days ago 21:00

zip   files/gfx/ACIDPK95.ZIP   260  ACIDPK95  1995-09-01 00:01
zip   files/gfx/GIFVIEW4.ZIP   88   GIFVIEW4  1994-06-06 06:06
file  files/gfx/SUNSET.GIF     -    -         1993-07-07 19:00
zip   files/gfx/ARTPAK97.ZIP   720  ARTPAK97  25 days ago 14:30

zip   files/doors/SPACETRD.ZIP 205  SPACETRD  1996-04-04 20:40
zip   files/doors/DRAGONS.ZIP  160  DRAGONS   1995-03-03 21:30
zip   files/doors/TRIVIA21.ZIP 130  TRIVIA21  6 days ago 18:20

file  files/docs/README.TXT    -    -         1996-01-01 12:00
file  files/docs/RULES.TXT     -    -         1996-01-01 12:05
file  files/docs/BBSLIST.TXT   -    -         1998-06-01 20:00
file  files/docs/NEWFILE.TXT   -    -         2 days ago 11:00
file  files/docs/HAYESCMD.TXT  -    -         15 days ago 09:45
TABLE
echo "example board: archives made, dates set"

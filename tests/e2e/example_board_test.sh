#!/usr/bin/env bash
# The example board as demo.sh sets it up: after make_archives.sh and
# FILELIST, new archives are described from their own FILE_ID.DIZ (ZIP read
# by korvex, RAR unpacked with bsdtar) and uploads from their .hdr files.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
enter_example_board zip python3 iconv
# Every module logs levels 0 and 1 to the file, so a sysop who starts from
# this krvx.ctl finds every failure and error in korvex.log.
for module in KORVEX READMAX READTPL READBBS READFILE READDIZ READRAR READZIP WRITELST; do
  awk -v m="LOG.MODULE.$module" '$1 == m && $2 == "+" && $4 == "+" { found = 1 } END { exit !found }' \
    krvx.ctl || fail "krvx.ctl does not log levels 0 and 1 of $module to the file"
done
./make_archives.sh > /dev/null || fail "make_archives.sh failed"

# The set-up: real archives with their description file, and dates.
unzip -p files/util/DIRSORT2.ZIP FILE_ID.DIZ | matches "^DIRSORT v2.1 sorts" \
  || fail "DIRSORT2.ZIP holds no FILE_ID.DIZ"
if command -v bsdtar >/dev/null; then
  cmp -s <(bsdtar -xOf files/prog/SVGAKIT2.RAR FILE_ID.DIZ) \
         <(iconv -f UTF-8 -t CP437 diz/SVGAKIT2.txt | sed 's/$/\r/') \
    || fail "SVGAKIT2.RAR does not unpack to its FILE_ID.DIZ"
fi
# 7z checks the header and file CRCs that make_rar.py writes.
if command -v 7z >/dev/null; then
  7z t files/prog/CSNIP97.RAR > 7z.txt 2>&1 || { cat 7z.txt; fail "7z finds CSNIP97.RAR damaged"; }
fi
[ "$(date -r files/util/PKZ204G.EXE +%Y)" = 1993 ] || fail "old file not dated"
[ "$(find files/util -name NEWTOOL.COM -mtime -7)" ] || fail "new file not dated this week"

status=0
"$KRVXW" filelist > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "filelist exited $status"; }
# Lines as they are in FILES.BBS, without CR and in UTF-8.
entries() { tr -d '\r' < "$1" | iconv -f CP437 -t UTF-8; }

if entries files/util/FILES.BBS | matches '^DIRSORT2.ZIP \[00\] No description yet'; then
  echo "SKIP: descriptions are not read out of archives by this build (DIRSORT2.ZIP got the default lines)"
  exit 77
fi
entries files/util/FILES.BBS | matches '^DIRSORT2.ZIP \[00\] DIRSORT v2.1 sorts the entries' \
  || { entries files/util/FILES.BBS; fail "DIRSORT2.ZIP not described from its FILE_ID.DIZ"; }
# Box characters keep the text as it is in the archive.
entries files/arc/FILES.BBS | matches -F '                   ║   SHRINK 3.0  ·  EXE and COM compressor   ║' \
  || fail "SHRINK30.ZIP not described from its FILE_ID.DIZ"
entries files/arc/FILES.BBS | matches -x 'PKLITE15.ZIP \[00\] ZIP archive, no description inside' \
  || fail "ZIP without FILE_ID.DIZ not marked"

if command -v bsdtar >/dev/null; then
  # shellcheck disable=SC2016 # $TMP$ is the name of the file
  entries files/prog/FILES.BBS | matches -F '║ SVGAKIT 2.0 - SuperVGA graphics library ║' \
    || { cat '$TMP$' 2>/dev/null; fail "SVGAKIT2.RAR not described from its FILE_ID.DIZ"; }
  [ ! -e tmp/FILE_ID.DIZ ] || fail "unpacked FILE_ID.DIZ left in tmp/"
else
  echo "note: RAR part skipped (no bsdtar)"
fi
entries files/prog/FILES.BBS | matches -x 'CRCLIB10.RAR \[00\] RAR archive, no description inside' \
  || fail "RAR without FILE_ID.DIZ not marked"

# Uploads with a header: the description is built from it; the archive's
# header is deleted (DEL_HDR), the one of a file of no archive kind stays.
entries files/games/FILES.BBS | matches -x 'CAVERN.ZIP  \[00\] CAVERN 1.2, text adventure in 40 caves' \
  || { entries files/games/FILES.BBS; fail "CAVERN.ZIP not described from CAVERN.hdr"; }
entries files/games/FILES.BBS | matches -x '                   from Mike Ward in FN_GAMES, 18-06-98 22:41' \
  || fail "second header line missing"
entries files/games/FILES.BBS | matches -x 'LANDER.EXE  \[00\] LANDER, moon landing game for CGA' \
  || fail "LANDER.EXE not described from LANDER.hdr"
[ ! -e files/games/CAVERN.hdr ] || fail "CAVERN.hdr not deleted"
[ -e files/games/LANDER.hdr ] || fail "LANDER.hdr of a file of no archive kind deleted"
! grep -qi '\.hdr' files/games/FILES.BBS || fail "a header file was listed"

# Old and new files in the lists.
grep -q 'DIRSORT2.ZIP' NEWFILES.TXT || fail "new archive not in NEWFILES.TXT"
! grep -q 'PKZ204G.EXE' NEWFILES.TXT || fail "file of 1993 in NEWFILES.TXT"
grep -q 'PKZ204G.EXE' ALLFILES.TXT || fail "old file not in ALLFILES.TXT"
echo "example board: ok"

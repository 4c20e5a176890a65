#!/usr/bin/env bash
# RAR5 archives: the description of one made by our own writer of stored
# members reaches FILES.BBS through bsdtar; one without a description, and
# the real RAR5 archive of the fixtures, get the RAR default lines.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/upload_area.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v bsdtar >/dev/null || { echo "SKIP: bsdtar is not installed (package libarchive-tools)"; exit 77; }
[ -x "${RAR5_WRITER:-}" ] || { echo "SKIP: RAR5_WRITER is not set to the built rar5_writer"; exit 77; }
work=$(mktemp -d); trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
cd "$work"
mkdir -p files/up tmp src

cat > krvx.ctl <<CTL
CTL.FILEAREA_CTL    "filearea.ctl"
LOG.LOGFILE         "korvex.log"
LOG.MODULE.KORVEX    + -  + -  + -  + -  + -  + -
LOG.MODULE.READFILE  + -  + -  + -  + -  + -  + -
LOG.MODULE.READRAR   + -  + -  + -  + -  + -  + -
ARC.TMP_DIR         "tmp/"
ARC.FILE_ID_DIZ     "DESC.SDI"
ARC.FILE_ID_DIZ     "FILE_ID.DIZ"
ARC.RAR
    NO_DESC         "RAR archive, no description inside"
    EXTRACT         "bsdtar -x -f \$(ARC) \$(DIZ)"
END ARC
BBS.FILES_BBS       "FILES.BBS"
BBS.FILES_IGNORE    "FILES.*"
BBS.NO_DESC         "No description yet"
CTL
write_upload_area

printf 'Stored tool 5.0\r\nDoes stored things\r\n' > src/FILE_ID.DIZ
printf 'read me\r\n' > src/README.TXT
"$RAR5_WRITER" files/up/DIZ5.RAR README.TXT=src/README.TXT file_id.diz=src/FILE_ID.DIZ
"$RAR5_WRITER" files/up/NODIZ5.RAR README.TXT=src/README.TXT
# Our writer's archive is one that bsdtar reads.
[ "$(bsdtar -x -O -f files/up/DIZ5.RAR file_id.diz)" = "$(cat src/FILE_ID.DIZ)" ] ||
  fail "bsdtar does not read the written archive"
real="$FIXTURES_DIR/real/rar/rarfile-rar5-solid.rar"
[ -f "$real" ] && cp "$real" files/up/SOLID5.RAR

status=0
"$KRVXW" filelist -nolst > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "filelist exited $status"; }
bbs=files/up/FILES.BBS

grep -qF "DIZ5.RAR     Stored tool 5.0" "$bbs" || { cat "$bbs"; cat korvex.log; fail "RAR5 FILE_ID.DIZ not used"; }
grep -qF "Does stored things" "$bbs" || fail "second FILE_ID.DIZ line missing"
grep -qF "NODIZ5.RAR   RAR archive, no description inside" "$bbs" || { cat "$bbs"; fail "RAR5 default lines missing"; }
if [ -f "$real" ]; then
  grep -qF "SOLID5.RAR   RAR archive, no description inside" "$bbs" || { cat "$bbs"; fail "real RAR5 archive not read"; }
fi
grep -qF "EXTR:      DIZ5.RAR => file_id.diz" korvex.log || { cat korvex.log; fail "no RAR extraction line in the log"; }
grep -qF "  README.TXT" korvex.log || fail "member line of README.TXT missing from the log"
grep -q "corrupt" korvex.log && { cat korvex.log; fail "a RAR5 header was taken for damaged"; }
{ [ ! -e tmp/FILE_ID.DIZ ] && [ ! -e tmp/file_id.diz ]; } || fail "an extracted FILE_ID.DIZ was left behind"
echo "ok"

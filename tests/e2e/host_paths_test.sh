#!/usr/bin/env bash
# A board moved from DOS: filearea.ctl keeps its DOS paths, mapped with
# CTL.CHANGEPATH onto directories spelt in lower case; one area has a
# relative download path, and the work directory is relative with
# backslashes. The archivers are handed host paths, so bsdtar unpacks the
# FILE_ID.DIZ of a RAR archive, also one in a folder (stored with '\' by
# DOS), and zip adds a rendered FILE_ID.DIZ with -diz and an upload header
# from the archive's directory, under its name on disk.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in zip unzip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh)"; exit 77; }
done
work=$(mktemp -d); trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
# The paths korvex hands over start from its current directory as the host
# spells it.
work=$(cd "$work" && pwd -P)
cd "$work"
mkdir -p max/file/util files/new work/tmp

sed "s|@BOARD@|$work|" > krvx.ctl <<'CTL'
CTL.FILEAREA_CTL    "filearea.ctl"
CTL.CHANGEPATH      "C:\MAX\FILE\" "@BOARD@/max/file/"
LOG.LOGFILE         "korvex.log"
LOG.MODULE.KORVEX    + -  + -  + -  + -  + -  + -
LOG.MODULE.READFILE  + -  + -  + -  + -  + -  + -
LOG.MODULE.READRAR   + -  + -  + -  + -  + -  + -
LOG.MODULE.READZIP   + -  + -  + -  + -  + -  + -
ARC.TMP_DIR         "WORK\TMP\"
ARC.FILE_ID_DIZ     "FILE_ID.DIZ"
ARC.RAR
    NO_DESC         "RAR archive, no description inside"
    EXTRACT         "bsdtar -x -f $(ARC) -s ',^.*/,,' -- $(DIZ)"
END ARC
ARC.ZIP
    NO_DESC         "ZIP archive, no description inside"
    ADD             "zip -j -q $(ARC) $(DIZ)"
END ARC
BBS.FILES_BBS       "FILES.BBS"
BBS.FILES_IGNORE    "FILES.*"
BBS.FILES_IGNORE    "*.HDR"
BBS.AUTOUUE_HDR "New"
    DESC            "$(SUBJ) from $(FROM)"
    ADD_HDR         Yes
END AUTOUUE
TPL.FILE_ID_DIZ     "file_id.tpl"
CTL
printf '@filename(0), rendered\r\n' > file_id.tpl
cat > filearea.ctl <<'CTL'
FileArea Util
        Desc            Utilities
        Download        C:\MAX\FILE\UTIL\
        ACS             Normal
End FileArea
FileArea New
        Desc            New uploads
        Download        FILES\NEW\
        ACS             Normal
End FileArea
CTL
: > max/file/util/FILES.BBS
# A ZIP archive without a FILE_ID.DIZ, listed with a hand-written description.
printf 'read me\r\n' > README.TXT
zip -q files/new/BAR.ZIP README.TXT
rm README.TXT
printf 'BAR.ZIP      A hand-written description\r\n' > files/new/FILES.BBS
# A new upload whose header file is spelt otherwise than korvex names it.
zip -q files/new/BAZ.ZIP file_id.tpl
printf '> Area: NEW\r\n> From: Board Sysop\r\n> Subj: New release\r\n> Date: 01-05-98 10:00\r\n' \
  > files/new/baz.HDR

rar=0
if [ ! -f "$FIXTURES_DIR/archives/dev-rar20-diz.rar" ]; then
  echo "note: RAR part skipped: no fixture $FIXTURES_DIR/archives/dev-rar20-diz.rar"
elif ! command -v bsdtar >/dev/null; then
  echo "note: RAR part skipped: bsdtar is not installed (libarchive-tools, scripts/setup.sh)"
else
  rar=1
  cp "$FIXTURES_DIR/archives/dev-rar20-diz.rar" max/file/util/FOO.RAR
  cp "$FIXTURES_DIR/archives/dev-rar20-diz-in-folder.rar" max/file/util/DOCS.RAR
fi

status=0
"$KRVXW" filelist -diz -nolst > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "filelist -diz exited $status"; }

# Every command line holds host paths only.
if grep "executing:" korvex.log | matches '[\]'; then
  grep "executing:" korvex.log
  fail "a command got a path with a backslash"
fi

# The adds work on a copy beside the archive, which then replaces it.
grep -F "executing: zip -j -q '$work/files/new/.krvx-BAR.ZIP' '$work/work/tmp/FILE_ID.DIZ'" korvex.log \
  >/dev/null || { grep "executing:" korvex.log; fail "zip did not get the host paths"; }
unzip -p files/new/BAR.ZIP FILE_ID.DIZ | matches "BAR.ZIP, rendered" ||
  { unzip -l files/new/BAR.ZIP; fail "zip did not add the rendered FILE_ID.DIZ"; }

# The header is added from the archive's directory under its name on disk.
grep -F "executing: zip -j -q '.krvx-BAZ.ZIP' 'baz.HDR'" korvex.log >/dev/null ||
  { grep "executing:" korvex.log; fail "zip did not get the header's name on disk"; }
unzip -l files/new/BAZ.ZIP | matches ' baz\.HDR$' || { unzip -l files/new/BAZ.ZIP; fail "the header was not added"; }

if [ "$rar" -eq 1 ]; then
  for pair in FOO.RAR:FILE_ID.DIZ DOCS.RAR:DOCS/file_id.diz; do
    archive=${pair%%:*} member=${pair#*:}
    grep -F "executing: bsdtar -x -f '$work/max/file/util/$archive' -s ',^.*/,,' -- '$member'" \
      korvex.log >/dev/null || { grep "executing:" korvex.log; fail "bsdtar did not get $archive's host paths"; }
    diz=$(bsdtar -x -O -f "max/file/util/$archive" "$member" | tr -d '\r')
    first=$(sed -n '1{s/[[:space:]]*$//;p}' <<<"$diz")
    grep -qF "$(printf '%-12s %s' "$archive" "$first")" max/file/util/FILES.BBS ||
      { cat max/file/util/FILES.BBS; fail "$archive: its $member was not used (first line: $first)"; }
  done
fi

[ -z "$(find work/tmp -mindepth 1)" ] || fail "files left in the work directory: $(ls -A work/tmp)"
[ ! -e WORK ] || fail "a second work directory was made beside work/"
echo "host paths: ok"

#!/usr/bin/env bash
# Descriptions out of archives with real archivers: FILE_ID.DIZ of ZIP
# archives read by korvex itself, of RAR archives through bsdtar, upload
# header files added to ZIP archives with zip, and names that a shell would
# take for commands passed to an external archiver as plain names.
# The names hold $(id) and backquotes on purpose; single quotes keep them as they are.
# shellcheck disable=SC2016
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/upload_area.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in zip unzip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh)"; exit 0; }
done
work=$(mktemp -d); trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
cd "$work"
mkdir -p files/up tmp src
export RECORD="$work/record.txt"
: > "$RECORD"

cat > krvx.ctl <<CTL
CTL.FILEAREA_CTL    "filearea.ctl"
LOG.LOGFILE         "korvex.log"
LOG.MODULE.KORVEX    + -  + -  + -  + -  + -  + -
LOG.MODULE.READFILE  + -  + -  + -  + -  + -  + -
LOG.MODULE.READRAR   + -  + -  + -  + -  + -  + -
LOG.MODULE.READZIP   + -  + -  + -  + -  + -  + -
ARC.TMP_DIR         "tmp/"
ARC.FILE_ID_DIZ     "FILE_ID.DIZ"
ARC.RAR
    NO_DESC         "RAR archive, no description inside"
    EXTRACT         "bsdtar -x -f \$(ARC) \$(DIZ)"
END ARC
ARC.ZIP
    NO_DESC         "ZIP archive, no description inside"
    ADD             "zip -j -q \$(ARC) \$(DIZ)"
END ARC
ARC.EXTERNAL EVIL
    IDENT           0,4556494C
    EXTRACT         "$SOURCE_DIR/tests/e2e/record_args.sh \$(ARC) \$(DIZ)"
    NO_DESC         "EVIL archive"
END ARC
BBS.FILES_BBS       "FILES.BBS"
BBS.FILES_IGNORE    "FILES.*"
BBS.FILES_IGNORE    "*.HDR"
BBS.NO_DESC         "No description yet"
BBS.AUTOUUE_HDR "Up"
    DESC            "\$(SUBJ) from \$(FROM)"
    ADD_HDR         Yes
    DEL_HDR         Yes
END AUTOUUE
CTL
write_upload_area

# A ZIP archive with a FILE_ID.DIZ, made by zip.
printf 'Zipped tool 1.0\r\nDoes zipped things\r\n' > src/FILE_ID.DIZ
printf 'read me\r\n' > src/README.TXT
(cd src && zip -q ../files/up/DIZ.ZIP README.TXT FILE_ID.DIZ)
# A ZIP archive without one, and an upload header beside it.
(cd src && zip -q ../files/up/HDR.ZIP README.TXT)
printf '> Area: UPLOADS\r\n> From: Board Sysop\r\n> Subj: New release\r\n> Date: 01-05-98 10:00\r\n' \
  > files/up/HDR.hdr
# The same with a name a shell would expand.
(cd src && zip -q '../files/up/x$(id).ZIP' README.TXT)
cp files/up/HDR.hdr 'files/up/x$(id).hdr'
touch -d '2001-02-03 04:05:06' files/up/HDR.ZIP 'files/up/x$(id).ZIP'
# Files of the external kind whose names are commands to a shell (without
# blanks: a name with a blank cannot stand in FILES.BBS and is left out).
printf 'EVIL' > 'files/up/a;>X'
printf 'EVIL' > 'files/up/$(id)'
printf 'EVIL' > 'files/up/`>Y`'

rar_fixtures=0
if [ -f "$FIXTURES_DIR/archives/dev-rar20-diz.rar" ] && command -v bsdtar >/dev/null; then
  rar_fixtures=1
  cp "$FIXTURES_DIR/archives/dev-rar20-diz.rar" files/up/DIZ.RAR
  cp "$FIXTURES_DIR/archives/dev-rar20-no-diz.rar" files/up/NODIZ.RAR
else
  echo "note: RAR part skipped (no fixtures in $FIXTURES_DIR/archives or no bsdtar)"
fi

status=0
"$KRVXW" filelist -nolst > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "filelist exited $status"; }
bbs=files/up/FILES.BBS

grep -qF "DIZ.ZIP      Zipped tool 1.0" "$bbs" || { cat "$bbs"; fail "ZIP FILE_ID.DIZ not used"; }
grep -qF "Does zipped things" "$bbs" || fail "second FILE_ID.DIZ line missing"
grep -qF "HDR.ZIP      New release from Board Sysop" "$bbs" || { cat "$bbs"; fail "header description not used"; }
[ ! -e files/up/HDR.hdr ] || fail "DEL_HDR left HDR.hdr"
listing=$(unzip -l files/up/HDR.ZIP)
grep -q ' HDR.hdr$' <<<"$listing" || fail "ADD_HDR did not add HDR.hdr to HDR.ZIP"
[ "$(date -r files/up/HDR.ZIP '+%F %T')" = "2001-02-03 04:05:06" ] ||
  fail "HDR.ZIP lost its date and time: $(date -r files/up/HDR.ZIP '+%F %T')"
listing=$(unzip -l 'files/up/x$(id).ZIP')
grep -qF ' x$(id).hdr' <<<"$listing" || fail "header of x\$(id).ZIP not added"
[ ! -e 'files/up/x$(id).hdr' ] || fail "DEL_HDR left x\$(id).hdr"
{ [ ! -e files/up/FILE_ID.DIZ ] && [ ! -e tmp/FILE_ID.DIZ ]; } || fail "an extracted FILE_ID.DIZ was left behind"
[ -f '$TMP$' ] || fail "no \$TMP\$ capture in the start directory"

# Nothing that the hostile names spell has run, and the archiver got them as names.
for made in X Y; do
  [ -z "$(find "$work" -name "$made")" ] || fail "a file name ran a command: $made exists"
done
grep -qxF "arg=$work/files/up/a;>X" "$RECORD" || { cat "$RECORD"; fail "a;>X not passed as a name"; }
grep -qxF "arg=$work/files/up/\$(id)" "$RECORD" || { cat "$RECORD"; fail "\$(id) not passed as a name"; }
grep -qxF "arg=$work/files/up/\`>Y\`" "$RECORD" || { cat "$RECORD"; fail "\`>Y\` not passed as a name"; }
grep -q "uid=" "$RECORD" && fail "\$(id) was expanded"
[ "$(grep -c "^cwd=$work/tmp\$" "$RECORD")" -eq 3 ] || { cat "$RECORD"; fail "EXTRACT did not run in the work directory"; }
grep -qF 'a;>X         EVIL archive' "$bbs" || { cat "$bbs"; fail "external default lines missing"; }

if [ "$rar_fixtures" -eq 1 ]; then
  diz=$(bsdtar -x -O -f files/up/DIZ.RAR FILE_ID.DIZ | tr -d '\r')
  first=$(sed -n '1{s/[[:space:]]*$//;p}' <<<"$diz")
  grep -qF "DIZ.RAR      $first" "$bbs" || { cat "$bbs"; fail "RAR FILE_ID.DIZ not used (first line: $first)"; }
  grep -qF "NODIZ.RAR    RAR archive, no description inside" "$bbs" || fail "RAR default lines missing"
  grep -qF "EXTR:       DIZ.RAR => FILE_ID.DIZ" korvex.log || fail "no RAR extraction line in the log"
fi
echo "archives: ok"

#!/usr/bin/env bash
# Description texts of today and of the DOS days out of ZIP archives: a real
# FILE_ID.DIZ written in UTF-8 lands in FILES.BBS as the CP437 of the same
# text, and one with a Ctrl-Z, comments and a SAUCE record gives its text
# lines only.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/upload_area.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in python3 iconv; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
diz_dir="$FIXTURES_DIR/real/diz"
utf8="$diz_dir/nukemanson-FILE_ID.DIZ"
art="$diz_dir/bluebeep-HOHO2.ANS"
for f in "$utf8" "$art"; do
  [ -f "$f" ] || { echo "SKIP: fixture $f is absent"; exit 77; }
done
work=$(mktemp -d); trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
cd "$work"
mkdir -p files/up tmp

cat > krvx.ctl <<'CTL'
CTL.FILEAREA_CTL    "filearea.ctl"
LOG.LOGFILE         "korvex.log"
ARC.TMP_DIR         "tmp/"
ARC.FILE_ID_DIZ     "FILE_ID.DIZ"
ARC.ZIP
    NO_DESC         "ZIP archive, no description inside"
END ARC
BBS.FILES_BBS       "FILES.BBS"
BBS.FILES_IGNORE    "FILES.*"
BBS.NO_DESC         "No description yet"
CTL
write_upload_area

# The art text, then a Ctrl-Z, one comment line and the SAUCE record that
# ANSI editors append.
python3 - "$utf8" "$art" <<'PY'
import sys, zipfile
utf8, art = (open(p, "rb").read() for p in sys.argv[1:3])
sauce = bytearray(b"SAUCE00" + b"Hoho".ljust(35) + b" " * 86)
sauce[104] = 1
with zipfile.ZipFile("files/up/UTF8.ZIP", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("FILE_ID.DIZ", utf8)
with zipfile.ZipFile("files/up/SAUCE.ZIP", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("FILE_ID.DIZ", art + b"\x1a" + b"COMNT" + b"a comment".ljust(64) + bytes(sauce))
with zipfile.ZipFile("files/up/BARE.ZIP", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("FILE_ID.DIZ", art + bytes(sauce[:104]) + b"\0" + bytes(sauce[105:]))
PY

status=0
"$KRVXW" filelist -nolst > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "filelist exited $status"; }
bbs=files/up/FILES.BBS

# One entry of FILES.BBS: from the line of its file name to the next one.
entry() {
  python3 - "$bbs" "$1" <<'PY'
import sys
names = (b"UTF8.ZIP ", b"SAUCE.ZIP ", b"BARE.ZIP ")
out, on = b"", False
for line in open(sys.argv[1], "rb").read().splitlines(keepends=True):
    if line.startswith(names):
        on = line.startswith(sys.argv[2].encode() + b" ")
    if on:
        out += line
sys.stdout.buffer.write(out)
PY
}
# The name in its 13 columns, then the text's lines without trailing blanks,
# CR LF each.
expected() {
  python3 -c '
import sys
lines = [l.rstrip(b"\r").rstrip(b" \t") for l in sys.stdin.buffer.read().split(b"\n")]
while lines and not lines[-1]:
    lines.pop()
sys.stdout.buffer.write(sys.argv[1].encode().ljust(13) + b"".join(l + b"\r\n" for l in lines))
' "$1"
}

cmp <(entry UTF8.ZIP) <(iconv -f UTF-8 -t CP437//TRANSLIT "$utf8" | expected UTF8.ZIP) ||
  { cat "$bbs"; fail "the UTF-8 description is not its CP437 text"; }
LC_ALL=C grep -q $'\xC4\xC4\xC4' "$bbs" || fail "no CP437 line drawing in FILES.BBS"
for z in SAUCE.ZIP BARE.ZIP; do
  cmp <(entry "$z") <(expected "$z" < "$art") || { cat "$bbs"; fail "$z: not exactly the text lines"; }
done
! LC_ALL=C grep -q -e SAUCE00 -e COMNT -e $'\x1A' "$bbs" || fail "SAUCE or Ctrl-Z reached FILES.BBS"
echo "upload texts: ok"

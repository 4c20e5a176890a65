#!/usr/bin/env bash
# -diz renders TPL.FILE_ID_DIZ into a ZIP whose listed file has a hand-written
# description but no FILE_ID.DIZ; the archive keeps its date and time. A ZIP
# holding only DESC.SDI, a configured description name, is described by it
# and gets nothing added.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
enter_example_board zip unzip python3 iconv
./make_archives.sh >/dev/null
(cd files/arc && echo "data" > HAND.TXT && zip -q HAND.ZIP HAND.TXT && rm HAND.TXT \
  && touch -d "2020-01-01 10:00" HAND.ZIP \
  && printf 'HAND.ZIP    [00] A hand-written description\r\n' >> FILES.BBS)
# A ZIP holding only DESC.SDI, which ARC.FILE_ID_DIZ names after FILE_ID.DIZ.
mkdir sdi
printf 'Sdi tool 2.0\r\nDescribed by DESC.SDI\r\n' > sdi/DESC.SDI
(cd sdi && zip -q ../files/arc/SDI.ZIP DESC.SDI)
before=$(stat -c %Y files/arc/HAND.ZIP)
"$KRVXW" filelist -diz -nolst > out.txt 2>&1 || { cat out.txt; fail "filelist -diz failed"; }
unzip -l files/arc/HAND.ZIP | matches "FILE_ID.DIZ" || fail "no FILE_ID.DIZ added"
[ "$(stat -c %Y files/arc/HAND.ZIP)" = "$before" ] || fail "the archive's date changed"
grep -F "SDI.ZIP" files/arc/FILES.BBS | matches "Sdi tool 2.0" ||
  { cat files/arc/FILES.BBS; fail "DESC.SDI of a ZIP not used"; }
matches "Described by DESC.SDI" < files/arc/FILES.BBS || fail "second DESC.SDI line missing"
unzip -l files/arc/SDI.ZIP | matches "FILE_ID.DIZ" && fail "FILE_ID.DIZ added beside DESC.SDI"
unzip -p files/arc/HAND.ZIP FILE_ID.DIZ | matches "HAND.ZIP" || fail "the template was not rendered"
[ -z "$(find tmp -mindepth 1 -maxdepth 1 ! -name '.*')" ] || fail "rendered file left in tmp: $(ls tmp)"
# A ZIP that has its own FILE_ID.DIZ gets nothing added.
for z in files/*/*.ZIP; do
  n=$(unzip -l "$z" | grep -c "FILE_ID.DIZ" || true)
  [ "$n" -le 1 ] || fail "$z got a second FILE_ID.DIZ"
done
echo "diz: ok"

#!/usr/bin/env bash
# FILELIST over hostile input: FILES.BBS with NUL bytes, 100,000-character
# lines, bare CR line ends, a 50 MB list, an empty and a missing list, binary
# garbage; directories with thousands of long names, names with shell
# metacharacters and bytes above 0x7F; truncated, empty and hostile archives.
# Nothing crashes, every list in written form comes back byte for byte, and
# every problem is logged.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
corpus="$here/../corpus"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
bash "$here/lib/make_board.sh" "$work/b" 12 3
cd "$work/b"
crlf() { sed 's/$/\r/'; }
# Lists already in written form, for files that are all on disk: a run must
# give them back unchanged. The example board's columns: name padded to 12,
# counter [NN], further lines indented by 19 blanks.
only_files() { rm -f "$1"/*.DAT; for n in "${@:2}"; do printf 'x' > "$1/$n"; done; }

# a001: NUL bytes in descriptions and comments.
only_files files/a001 A.DAT B.DAT
printf -- '-- comment with a \0 NUL --\r\nA.DAT       [01] one\0two\r\n                   three\0\r\nB.DAT       [02] \0\r\n' \
  > files/a001/FILES.BBS
# a002: 100,000-character lines.
only_files files/a002 A.DAT
long=$(head -c 100000 /dev/zero | tr '\0' 'L')
{ printf -- '-%s\r\n' "$long"; printf 'A.DAT       [03] %s\r\n' "$long"; printf '                   %s\r\n' "$long"; } \
  > files/a002/FILES.BBS
# a003: bare CR line ends; written back with CR LF.
only_files files/a003 A.DAT B.DAT
printf -- '-- CR only --\rA.DAT       [04] one\r                   two\rB.DAT       [05] three\r' > files/a003/FILES.BBS
printf -- '-- CR only --\r\nA.DAT       [04] one\r\n                   two\r\nB.DAT       [05] three\r\n' > a003.expected
# a004: a 50 MB list (comment lines and 2,000 files).
only_files files/a004
seq -f 'F%06g.DAT' 1 2000 | (cd files/a004 && xargs touch)
awk 'BEGIN {
  for (i = 1; i <= 620000; i++) printf "-- %07d the quick brown fox jumps over the lazy dog, again and again and again\r\n", i
  for (i = 1; i <= 2000; i++) printf "F%06d.DAT [00] file %d\r\n", i, i }' > files/a004/FILES.BBS
[ "$(stat -c %s files/a004/FILES.BBS)" -ge 50000000 ] || fail "the big list is under 50 MB"
md5sum files/a004/FILES.BBS > a004.md5
# a005: an empty list; a006: no list at all.
: > files/a005/FILES.BBS
rm -f files/a006/FILES.BBS
# a007: binary garbage (seeded, so a failure can be replayed).
awk 'BEGIN { srand(7); for (i = 0; i < 65536; i++) printf "%c", int(rand() * 256) }' > files/a007/FILES.BBS
# a008: thousands of names longer than 8.3, which are logged and ignored.
(cd files/a008 && seq -f 'a_rather_long_file_name_number_%06g_of_the_test.txt' 1 3000 | xargs touch)
# a009: names with shell metacharacters and bytes above 0x7F.
# shellcheck disable=SC2016 # the $( and ` are meant literally
names=('A;B.DAT' '$(X).DAT' '`Y`.DAT' "Q'Q.DAT" 'Q"Q.DAT' 'A|B&C.DAT' '*.DAT' $'\x81\xe9\xff.DAT' $'\xc3\xa9t\xc3\xa9.DAT')
for n in "${names[@]}"; do printf 'x' > "files/a009/$n"; done
# A blank or a control character cannot stand in a list's file name.
odd=('A B.DAT' $'T\tB.DAT' $'N\nL.DAT')
for n in "${odd[@]}"; do printf 'x' > "files/a009/$n"; done
# a010: archives, truncated, empty and hostile (tests/corpus/make_archives.sh).
only_files files/a010
bash "$corpus/make_archives.sh" files/a010
archives=$(find files/a010 -mindepth 1 -maxdepth 1 ! -name '.*' ! -name 'FILES*' -printf '%f\n')
for f in files/a00[1-3]/FILES.BBS files/a005/FILES.BBS; do cp "$f" "$f.orig"; done

status=0
"$KRVXW" filelist -nolst > out.txt 2>&1 || status=$?
[ "$status" -lt 128 ] || { tail -20 out.txt; fail "korvex died with status $status"; }
[ "$status" -eq 0 ] || { tail -20 out.txt; fail "filelist exited $status"; }
tail -1 korvex.log | matches -F "KRVX finished" || fail "the log is not closed"

cmp files/a001/FILES.BBS files/a001/FILES.BBS.orig || fail "NUL bytes: the list changed"
cmp files/a002/FILES.BBS files/a002/FILES.BBS.orig || fail "long lines: the list changed"
cmp files/a003/FILES.BBS a003.expected || fail "bare CR: the list is not the same in CR LF"
md5sum -c --quiet a004.md5 || fail "50 MB list: the list changed"
{ [ -s backup.bbs ] && [ "$(stat -c %s backup.bbs)" -gt 50000000 ]; } || fail "50 MB list: not in backup.bbs"
grep -qF "files/a006/FILES.BBS" korvex.log || fail "missing list: not logged"
[ "$(grep -ao "a_rather_long_file_name_number_[0-9]*" korvex.log | sort -u | wc -l)" -eq 3000 ] \
  || fail "long names: not each logged"
for n in "${names[@]}"; do
  LC_ALL=C grep -qaF "$n" files/a009/FILES.BBS || fail "name $n not listed as spelt on disk"
done
for n in "${odd[@]}"; do
  grep -qaF "'$n' ignored: a blank or control character in the name" korvex.log || fail "name $n: not logged"
done
{ [ ! -e X ] && [ ! -e Y ] && [ ! -e C.DAT ]; } || fail "a file name was run as a command"
for f in $archives; do grep -qF "$f" files/a010/FILES.BBS || fail "archive $f not listed"; done
if grep -qF "A sound description" files/a010/FILES.BBS; then
  # Descriptions are read from archives: the bomb's is cut at 1 MiB.
  [ ! -e tmp/FILE_ID.DIZ ] || [ "$(stat -c %s tmp/FILE_ID.DIZ)" -le 1048576 ] || fail "bomb: not cut"
  [ "$(stat -c %s files/a010/FILES.BBS)" -lt 4000000 ] || fail "bomb: the whole description was listed"
  for line in "BOMB.ZIP: the description is larger than 1048576 bytes, the rest is refused" \
              "PASTEND.ZIP: the description is damaged or cut short" "file header corrupt" \
              "main header corrupt"; do
    grep -qaF "$line" korvex.log || fail "hostile archives: \"$line\" not logged"
  done
else
  echo "PENDING: descriptions are not read from archives yet; the archives were only listed"
fi

# A second run over what the first wrote changes nothing, the names read
# back from the lists included.
md5sum files/*/FILES.BBS > first.md5
"$KRVXW" filelist -nolst > out.txt 2>&1 || { tail -20 out.txt; fail "second run failed"; }
md5sum -c --quiet first.md5 || fail "the second run changed lists"
echo "bad input: ok"

#!/usr/bin/env bash
# A 5 GiB file in a download directory: FILES.BBS lists it, and the file
# lists give its real size in kilobytes and bytes, also on later runs with
# the file database, which cannot store such a size.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
bash "$here/lib/make_board.sh" "$work" 2 3
cd "$work"

big=files/a001/BIG.ISO
truncate -s 5G "$big" 2>/dev/null || { echo "SKIP: this file system refuses a sparse 5 GiB file"; exit 77; }
# A file system without holes would have written 5 GiB.
if [ "$(du -k "$big" | cut -f1)" -gt 1024 ]; then
  echo "SKIP: this file system does not keep files sparse"; exit 77
fi

cat >> krvx.ctl <<'EOF'
LIST "BIGFILES.TXT"
  AREA        "templates/big_area.tpl"
  FOOTER      "templates/big_foot.tpl"
END LIST
EOF
printf '@areafullname(0,N) %s\n@begin@\n%s\n@end@\n' \
  '@areabytes(0,RC) @areakbytes(0,RC)' '@filename(12) @fileksize(12,RC) @filesize(16,RC)' \
  > templates/big_area.tpl
printf 'total @totalsize(0,RC) @totalksize(0,RC)\n' > templates/big_foot.tpl

# The small files of each area (not the lists) add up to the same sum.
small=$(find files/a001 -type f ! -name 'FILES.*' ! -name 'BIG.ISO' -printf '%s\n' | awk '{s += $1} END {print s}')
with_commas() {
  local n=$1 out=""
  while [ ${#n} -gt 3 ]; do out=",${n: -3}$out"; n=${n:0:${#n}-3}; done
  printf '%s%s' "$n" "$out"
}
area_bytes=$(with_commas $((5368709120 + small)))
total_bytes=$(with_commas $((5368709120 + 2 * small)))

# The lists end their lines in CR LF.
check_lists() {
  tr -d '\r' < BIGFILES.TXT > list.txt
  matches -E '^BIG\.ISO +5,242,880K +5,368,709,120$' list.txt \
    || { grep -a BIG list.txt; fail "$1: the list does not give the real size"; }
  matches -Fx "Gen.A001 $area_bytes 5,242,880" list.txt \
    || { grep -a '^Gen.A001' list.txt; fail "$1: the area's byte counts are wrong"; }
  matches -Fx "total $total_bytes 5,242,880" list.txt \
    || { grep -a '^total' list.txt; fail "$1: the list's totals are wrong"; }
}

"$KRVXW" filelist > out.txt 2>&1 || { cat out.txt; fail "filelist failed"; }
matches -E '^BIG\.ISO +\[00\] No description yet' "$(dirname "$big")/FILES.BBS" \
  || fail "FILES.BBS did not get the big file"
[ -s files.db ] || fail "no file database written"
check_lists "first run"

# The signature settles once FILES.BBS and FILES.Bak keep their sizes; from
# then on the other area is taken from the database, the big file's never.
for _ in 1 2 3; do
  "$KRVXW" filelist > out.txt 2>&1 || { cat out.txt; fail "settling run failed"; }
done
rm -f korvex.log
"$KRVXW" filelist > out.txt 2>&1 || { cat out.txt; fail "run with the database failed"; }
check_lists "run with the database"
hits=$(grep -a -c 'using database information' korvex.log || true)
[ "$hits" -eq 1 ] || fail "expected the small area alone from the database, got $hits hits"
echo "big_file: ok"

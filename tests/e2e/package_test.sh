#!/usr/bin/env bash
# The Debian package: built with cpack from the build tree into a scratch
# folder, unpacked into a scratch root with dpkg -x, and the installed
# programs run on copies of the installed examples.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
command -v dpkg-deb >/dev/null || skip "dpkg-deb is missing: no Debian package can be built or unpacked"
command -v dpkg >/dev/null || skip "dpkg is missing"
cpack=${CPACK:-$(command -v cpack || true)}
[ -n "$cpack" ] || skip "cpack is missing"
build=$(cd "$(dirname "$KRVXW")" && pwd)
[ -f "$build/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $build"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/pkg" > "$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/pkg/*.deb)
{ [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ]; } || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = korvex ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.09a-1 ] || fail "version: $(dpkg-deb -f "$deb" Version)"
# Debian wants a maintainer with an address, and an extended description
# that does not start by repeating the synopsis.
maintainer=$(dpkg-deb -f "$deb" Maintainer)
matches -E '^[^<>]+ <[^<>@ ]+@[^<>@ ]+\.[^<>@ ]+>$' <<<"$maintainer" \
  || fail "maintainer without an address: $maintainer"
description=$(dpkg-deb -f "$deb" Description)
synopsis=$(head -n 1 <<<"$description")
[ -n "$synopsis" ] || fail "no synopsis in: $description"
[ "$(sed -n '2p' <<<"$description" | sed 's/^ //')" != "$synopsis" ] \
  || fail "the extended description repeats the synopsis: $synopsis"
[ "$(wc -l <<<"$description")" -gt 1 ] || fail "no extended description"

# Every shared library the programs load is declared by its package.
depends=$(dpkg-deb -f "$deb" Depends)
declare -A package_of=([libc.so.6]=libc6 [libstdc++.so.6]=libstdc++6 [libz.so.1]=zlib1g
                       [libgcc_s.so.1]=libgcc-s1)
for program in "$KRVXW" "$KRVXP" ${SORBEL:+"$SORBEL"}; do
  while read -r lib; do
    pkg=${package_of[$lib]:-}
    [ -n "$pkg" ] || continue
    tr ',|' '[\n*]' <<<"$depends" | sed 's/^ *//; s/ .*//' | matches -xF "$pkg" \
      || fail "$(basename "$program") needs $lib but Depends is: $depends"
  done < <(ldd "$program" | awk '{print $1}')
done

# The archivers the example krvx.ctl runs are recommended by their packages.
recommends=$(dpkg-deb -f "$deb" Recommends)
declare -A package_of_command=([zip]=zip [bsdtar]=libarchive-tools [7zz]=7zip [lha]=lhasa [arj]=arj)
for command in "${!package_of_command[@]}"; do
  pkg=${package_of_command[$command]}
  matches -E "^ *(EXTRACT|ADD) .*[\"&;] *$command " "$SOURCE_DIR/examples/board/krvx.ctl" \
    || fail "the example krvx.ctl does not run $command"
  tr ',|' '[\n*]' <<<"$recommends" | sed 's/^ *//; s/ .*//' | matches -xF "$pkg" \
    || fail "the example runs $command of $pkg but Recommends is: $recommends"
done

root="$work/root"
dpkg -x "$deb" "$root"
usr="$root/usr"
for program in krvxp krvxw sorbel sorbel386; do
  [ -x "$usr/bin/$program" ] || fail "usr/bin/$program missing"
done
{ [ -L "$usr/bin/korvex" ] && [ "$(readlink "$usr/bin/korvex")" = krvxp ]; } \
  || fail "usr/bin/korvex is not a link to krvxp"
for page in man1/korvex.1 man1/krvxp.1 man1/krvxw.1 man1/sorbel.1 man1/sorbel386.1 \
            man5/krvx.ctl.5 man5/korvex-templates.5; do
  file="$usr/share/man/$page.gz"
  [ -e "$file" ] || file="$usr/share/man/$page"
  [ -e "$file" ] || fail "manual page $page missing or a broken link"
  { gzip -dc "$file" 2>/dev/null || cat "$file"; } | matches '^\.TH ' || fail "$page is no manual page"
done
doc="$usr/share/doc/korvex"
for file in copyright examples/board/krvx.ctl examples/board/filearea.ctl \
            examples/board/templates/area.tpl examples/allfix/SORBEL.CTL; do
  [ -f "$doc/$file" ] || fail "usr/share/doc/korvex/$file missing"
done

# korvex is the full build.
"$usr/bin/korvex" > "$work/usage.txt" 2>&1 || fail "korvex without arguments failed"
head -n 1 "$work/usage.txt" | matches '^Korvex/2 1\.09a ' || fail "korvex banner: $(head -n 1 "$work/usage.txt")"

# The installed krvxw on a copy of the installed example board.
cp -R "$doc/examples/board" "$work/board"
cd "$work/board"
status=0
"$usr/bin/krvxw" config > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "krvxw config exited $status"; }
# shellcheck disable=SC2016 # $debug$.dmp is the name of the file
[ -s '$debug$.dmp' ] || fail "config wrote no \$debug\$.dmp"
status=0
"$usr/bin/krvxw" filelist -nolst > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "krvxw filelist -nolst exited $status"; }
[ -s backup.bbs ] || fail "filelist wrote no backup.bbs"
grep -qF "NEWTOOL.COM [00] No description yet" files/util/FILES.BBS || fail "new file not added"
grep -qF "KRVX finished" korvex.log || fail "no finished line in korvex.log"

# The installed sorbel on a copy of the ALLFIX example.
cp -R "$doc/examples/allfix" "$work/allfix"
cd "$work/allfix"
bash make_areas.sh > /dev/null
status=0
"$usr/bin/sorbel" > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "sorbel exited $status"; }
grep -q '^FileArea ' allfix.ctl || fail "sorbel wrote no area blocks"
echo "package: ok"

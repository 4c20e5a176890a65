#!/usr/bin/env bash
# Sets everything up, builds, copies the example board into a scratch folder
# and runs korvex's main job there: FILELIST. Shows what changed in every
# FILES.BBS and the lists it wrote. The checkout stays clean. The board's
# texts are DOS texts (CP437, CR LF); they are shown in UTF-8.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh" >/dev/null
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvex-board.XXXXXX")
cp -R "$root/examples/board/." "$scratch/"
[ -x "$scratch/make_archives.sh" ] && (cd "$scratch" && ./make_archives.sh >/dev/null)
before="$scratch.before"
mkdir -p "$before"
(cd "$scratch" && find . -iname 'files.bbs' -print0 | xargs -0 -r cp --parents -t "$before")

dos_text() { tr -d '\r' | iconv -f CP437 -t UTF-8; }

cd "$scratch"
echo "example board copied to $scratch"
echo "\$ krvxw filelist"
status=0
"$root/build/krvxw" filelist || status=$?
echo
echo "exit status: $status"

echo
echo "----- what changed in FILES.BBS -----"
while IFS= read -r -d '' list; do
  old="$before/$list"
  if [ -f "$old" ]; then
    diff -u --label "$list (before)" --label "$list (after)" \
      <(dos_text < "$old") <(dos_text < "$list") || true
  else
    echo "new: $list"
  fi
done < <(find . -iname 'files.bbs' -print0 | sort -z)

while read -r list; do
  if [ -f "$list" ]; then
    echo
    echo "----- $list -----"
    dos_text < "$list"
  fi
done < <(sed -n 's/^[[:space:]]*LIST[[:space:]]*"\([^"]*\)".*/\1/Ip' krvx.ctl)
rm -rf "$before"
exit "$status"

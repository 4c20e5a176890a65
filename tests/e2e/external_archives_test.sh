#!/usr/bin/env bash
# ARJ, LHA and 7z uploads are described through the example krvx.ctl's
# ARC.EXTERNAL commands with Debian's arj, lhasa and 7zip: the description
# file is found in any letter case and in any folder of the archive, and an
# archive without one gets its format's NO_DESC text. arj and 7zz make their
# archives themselves; lhasa cannot pack, so the LHA archives come from
# lib/make_lzh.py (stored members, header levels 0 and 2), checked here by
# lhasa and bsdtar.
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/lib/checks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v python3 >/dev/null || { echo "SKIP: python3 is missing"; exit 77; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
bash "$here/lib/make_board.sh" "$work" 1 3
area=$work/files/a001
src=$work/src
mkdir -p "$src/upper/deep" "$src/lower" "$src/none"
desc() { printf '%s\r\n' "$@"; }
printf 'some program\r\n' > "$src/none/PROGRAM.EXE"
cp "$src/none/PROGRAM.EXE" "$src/upper/" && cp "$src/none/PROGRAM.EXE" "$src/lower/"

# The first FILES.BBS line of each archive, after its name and [00].
declare -A expected=()
made=0
if command -v arj >/dev/null; then
  desc "ARJ upload, described from FILE_ID.DIZ" > "$src/upper/FILE_ID.DIZ"
  desc "ARJ upload, described from file_id.diz" > "$src/lower/file_id.diz"
  (cd "$src/upper" && arj a -y "$area/UPPER.ARJ" FILE_ID.DIZ PROGRAM.EXE >/dev/null)
  (cd "$src/lower" && arj a -y "$area/LOWER.ARJ" file_id.diz PROGRAM.EXE >/dev/null)
  desc "ARJ upload, described from deep/FILE_ID.DIZ" > "$src/upper/deep/FILE_ID.DIZ"
  (cd "$src/upper" && arj a -y "$area/DEEP.ARJ" PROGRAM.EXE deep/FILE_ID.DIZ >/dev/null)
  (cd "$src/none" && arj a -y "$area/NODESC.ARJ" PROGRAM.EXE >/dev/null)
  expected[UPPER.ARJ]="ARJ upload, described from FILE_ID.DIZ"
  expected[LOWER.ARJ]="ARJ upload, described from file_id.diz"
  expected[DEEP.ARJ]="ARJ upload, described from deep/FILE_ID.DIZ"
  expected[NODESC.ARJ]="ARJ archive, no description inside"
  made=1
else
  echo "SKIP: arj is missing (Debian package arj): ARJ archives not tried"
fi
if command -v lha >/dev/null; then
  desc "LHA upload, described from FILE_ID.DIZ" > "$src/upper/FILE_ID.DIZ"
  desc "LHA upload, described from file_id.diz" > "$src/lower/file_id.diz"
  python3 "$here/lib/make_lzh.py" 2 "$area/UPPER.LZH" "$src/upper/PROGRAM.EXE" "$src/upper/FILE_ID.DIZ"
  python3 "$here/lib/make_lzh.py" 0 "$area/LOWER.LZH" "$src/lower/file_id.diz" "$src/lower/PROGRAM.EXE"
  python3 "$here/lib/make_lzh.py" 0 "$area/NODESC.LZH" "$src/none/PROGRAM.EXE"
  desc "LHA upload, described from deep/FILE_ID.DIZ" > "$src/upper/deep/FILE_ID.DIZ"
  python3 "$here/lib/make_lzh.py" 2 "$area/DEEP.LZH" "$src/upper/PROGRAM.EXE" \
    "deep/FILE_ID.DIZ=$src/upper/deep/FILE_ID.DIZ"
  # The generator is right when lhasa unpacks what it wrote.
  for lzh in UPPER LOWER NODESC DEEP; do
    lha t "$area/$lzh.LZH" >/dev/null || fail "lhasa finds the generated $lzh.LZH damaged"
    if command -v bsdtar >/dev/null; then
      bsdtar -xOf "$area/$lzh.LZH" >/dev/null || fail "bsdtar finds the generated $lzh.LZH damaged"
    fi
  done
  expected[UPPER.LZH]="LHA upload, described from FILE_ID.DIZ"
  expected[LOWER.LZH]="LHA upload, described from file_id.diz"
  expected[DEEP.LZH]="LHA upload, described from deep/FILE_ID.DIZ"
  expected[NODESC.LZH]="LHA archive, no description inside"
  made=1
else
  echo "SKIP: lha is missing (Debian package lhasa): LHA archives not tried"
fi
if command -v 7zz >/dev/null; then
  desc "7z upload, described from FILE_ID.DIZ" "second line of the 7z text" \
    > "$src/upper/deep/FILE_ID.DIZ"
  desc "7z upload, described from file_id.diz" > "$src/lower/file_id.diz"
  (cd "$src/upper" && 7zz a -bso0 -bsp0 "$area/DEEP.7Z" PROGRAM.EXE deep/FILE_ID.DIZ)
  (cd "$src/lower" && 7zz a -bso0 -bsp0 "$area/LOWER.7Z" file_id.diz PROGRAM.EXE)
  (cd "$src/none" && 7zz a -bso0 -bsp0 "$area/NODESC.7Z" PROGRAM.EXE)
  expected[DEEP.7Z]="7z upload, described from FILE_ID.DIZ"
  expected[LOWER.7Z]="7z upload, described from file_id.diz"
  expected[NODESC.7Z]="7z archive, no description inside"
  made=1
else
  echo "SKIP: 7zz is missing (Debian package 7zip): 7z archives not tried"
fi
[ "$made" = 1 ] || { echo "SKIP: none of arj, lha, 7zz is installed"; exit 77; }

cd "$work"
status=0
"$KRVXW" filelist > out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat out.txt; fail "filelist exited $status"; }
# Without CR, and with one blank between a name and its padded counter.
listed=$(tr -d '\r' < "$area/FILES.BBS" | sed 's/^\([^ ]\{1,\}\) \{1,\}\[/\1 [/')
for name in "${!expected[@]}"; do
  want="$name [00] ${expected[$name]}"
  grep -qxF -- "$want" <<< "$listed" \
    || { echo "$listed" | grep -F "$name" >&2; fail "$name: FILES.BBS lacks: $want"; }
done
# The whole text, not only its first line.
if command -v 7zz >/dev/null; then
  grep -A1 -F 'DEEP.7Z [00]' <<< "$listed" | matches -E '^ +second line of the 7z text$' \
    || fail "DEEP.7Z lost its second line"
fi
# Nothing of the unpacking is left in the work directory.
leftover=$(ls -A tmp)
[ -z "$leftover" ] || fail "left in tmp/: $leftover"
echo "ok: ${#expected[@]} archives described"

#!/usr/bin/env bash
# Links that an uploader plants under the names of our temporary files (and
# of the list's backup copy): FILELIST and RESTORE write files of their own,
# end with status 0, and what a link points to is neither written nor, for
# a dangling link, created.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

LISTS=1 bash "$here/lib/make_board.sh" src 3 3
# RESTORE needs a backup.bbs to restore from.
(cd src && "$KRVXW" filelist > out.txt 2>&1) || fail "the first run failed"
[ -s src/backup.bbs ] || fail "the first run wrote no backup.bbs"

# Each case: the name a link is planted at, the run's words, and the file
# that run puts in place (the backup copy takes the link's own name).
cases=(
  'files/a002/FILES.BB$|filelist|files/a002/FILES.BBS'
  'files/a002/FILES.Bak|filelist|files/a002/FILES.Bak'
  'ALLFILES.TXT.$$$|filelist|ALLFILES.TXT'
  'files.db.tmp|filelist|files.db'
  'backup.bbs.tmp|filelist|backup.bbs'
  'files/a002/FILES.BBS.tmp|restore|files/a002/FILES.BBS'
)
for row in "${cases[@]}"; do
  IFS='|' read -r name words made <<< "$row"
  for victim_state in dangling existing; do
    what="$name, $victim_state ($words)"
    rm -rf board victim; cp -R src board
    # Every run must write something: a new file in each area.
    for a in 001 002 003; do echo new > "board/files/a$a/NEW$victim_state.DAT"; done
    [ "$victim_state" = existing ] && printf 'secret\n' > victim
    rm -f "board/$name"
    ln -s "$work/victim" "board/$name"
    status=0
    # shellcheck disable=SC2086 # the words are split as on a command line
    (cd board && "$KRVXW" $words > out.txt 2> err.txt) || status=$?
    [ "$status" -eq 0 ] || { cat board/out.txt board/err.txt; fail "$what: exited $status"; }
    if [ "$victim_state" = existing ]; then
      [ "$(cat victim)" = secret ] || fail "$what: the victim was written"
    else
      { [ ! -e victim ] && [ ! -L victim ]; } || fail "$what: the victim was created"
    fi
    { [ -f "board/$made" ] && [ ! -L "board/$made" ]; } || fail "$what: $made is not a file of its own"
    if [ "$name" != "$made" ]; then
      { [ ! -e "board/$name" ] && [ ! -L "board/$name" ]; } || fail "$what: $name was left"
    fi
  done
done
echo "planted links: ok"

# --- the work files of an archiver run ----------------------------------------
# -diz renders FILE_ID.DIZ into the work directory and the archiver's output
# goes to $TMP$: a link at either name is not written through either.
for tool in zip unzip python3 iconv; do
  command -v "$tool" > /dev/null || { echo "SKIP work files: $tool is not installed"; exit 0; }
done
mkdir diz_src
cp -R "$SOURCE_DIR/examples/board/." diz_src/
(cd diz_src && ./make_archives.sh > /dev/null)
(cd diz_src/files/arc && echo data > HAND.TXT && zip -q HAND.ZIP HAND.TXT && rm HAND.TXT \
  && printf 'HAND.ZIP    [00] A hand-written description\r\n' >> FILES.BBS)
for name in "\$TMP\$" tmp/FILE_ID.DIZ; do
  for victim_state in dangling existing; do
    what="$name, $victim_state (filelist -diz)"
    rm -rf diz victim; cp -R diz_src diz
    [ "$victim_state" = existing ] && printf 'secret\n' > victim
    ln -s "$work/victim" "diz/$name"
    status=0
    (cd diz && "$KRVXW" filelist -diz -nolst > out.txt 2> err.txt) || status=$?
    [ "$status" -eq 0 ] || { cat diz/out.txt diz/err.txt; fail "$what: exited $status"; }
    if [ "$victim_state" = existing ]; then
      [ "$(cat victim)" = secret ] || fail "$what: the victim was written"
    else
      { [ ! -e victim ] && [ ! -L victim ]; } || fail "$what: the victim was created"
    fi
    unzip -p diz/files/arc/HAND.ZIP FILE_ID.DIZ | matches HAND.ZIP \
      || fail "$what: the description was not added"
    if [ "$name" = tmp/FILE_ID.DIZ ]; then
      { [ ! -e "diz/$name" ] && [ ! -L "diz/$name" ]; } || fail "$what: $name was left"
    else
      { [ -f "diz/$name" ] && [ ! -L "diz/$name" ]; } || fail "$what: $name is not a file of its own"
    fi
  done
done
echo "work files: ok"

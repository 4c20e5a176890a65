#!/usr/bin/env bash
# The banner, the notice and the usage of both builds, byte for byte, on a pipe.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"

expect_usage() {
  local program=$1 banner=$2 usage_name=$3
  local status=0
  "$program" >out 2>err || status=$?
  [ "$status" -eq 0 ] || fail "$program with no arguments exited $status"
  [ ! -s err ] || fail "$program wrote to standard error"
  # The build date and time are the only variable part of the banner.
  local first
  first=$(head -n 1 out | LC_ALL=C sed -E 's/[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}/DATE TIME/')
  [ "$first" = "$(printf '%s 1.09a \xf9 Maximus FileList Maker \xf9 DATE TIME ' "$banner")" ] \
    || fail "banner line of $program: $(head -n 1 out | od -c | head -3)"
  tail -n +2 out > rest
  cat > want <<EOT
Copyright (c) 1997-2026 the Korvex developers. Free to use, copy and change.

Usage:

$usage_name <commands> [switches]

Commands:

   FILELIST  Scan fileareas and make FileList
   UPDATE    [area [area [...]]] Update filearea(s)
   CONFIG    Build .CFG from .CTL files

Switches:

   -NoBBS    Do not update FILES.BBS
   -Sort     Sort records in FILES.BBS
   -NoLST    Do not create filelist(s) at the end
   -NoCMT    Do not add default descriptions to descriptionless files
   -Quick    Do not attempt creating descriptions to listed files
   -Diz      Add File_id.diz to archives that doesn't have one
EOT
  cmp rest want || { diff rest want >&2; fail "usage text of $program"; }
}

expect_usage "$KRVXW" "Korvex/W32" "KRVXW"
# On a pipe the full build sends no colour codes either.
expect_usage "$KRVXP" "Korvex/2" "KRVXP"

for program in "$KRVXW" "$KRVXP"; do
  empty=$(mktemp -d "$work/empty.XXXXXX")
  status=0
  (cd "$empty" && "$program" -sort) >out 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$program -sort exited $status"
  [ ! -s out ] || fail "$program -sort printed: $(cat out)"
  [ -z "$(ls -A "$empty")" ] || fail "$program -sort left files: $(ls -A "$empty")"
done
# --help, -h and -? alone print this build's help to standard output, --version
# one line; each exits 0 and writes nothing else.
for program in "$KRVXW" "$KRVXP"; do
  name=$(basename "$program")
  for word in --help -h -? --HELP; do
    status=0
    "$program" "$word" >out 2>err || status=$?
    [ "$status" -eq 0 ] || fail "$name $word exited $status"
    [ ! -s err ] || fail "$name $word wrote to standard error: $(cat err)"
    [ "$(head -n 1 out)" = "Usage: $name MODE... [SWITCH...]" ] \
      || fail "$name $word: first line $(head -n 1 out)"
    for line in "  -Rofl      remove the entries of offline files (UPDATE)" \
      "  krvx.ctl           the configuration (read)" \
      "  3  a step failed (see the log)" "See man korvex for the details."; do
      grep -qxF -- "$line" out || fail "$name $word: no line '$line'"
    done
  done
  status=0
  "$program" --version >out 2>err || status=$?
  [ "$status" -eq 0 ] || fail "$name --version exited $status"
  [ ! -s err ] || fail "$name --version wrote to standard error"
  [ "$(cat out)" = "$name 1.09a" ] || fail "$name --version printed: $(cat out)"
done
grep -qxF "  -Std       print plain lines instead of the status screen" <("$KRVXP" --help) \
  || fail "krvxp --help does not describe -Std"
grep -qxF "  -Std       accepted; this build has no status screen" <("$KRVXW" --help) \
  || fail "krvxw --help does not say -Std does nothing"

# An unknown switch is named on standard error and the run goes on as before:
# here, with no mode, nothing is done.
empty=$(mktemp -d "$work/empty.XXXXXX")
status=0
(cd "$empty" && "$KRVXW" -sort --trial) >out 2>err || status=$?
[ "$status" -eq 0 ] || fail "-sort --trial exited $status"
[ ! -s out ] || fail "-sort --trial printed: $(cat out)"
[ "$(cat err)" = "krvxw: unknown switch --trial ignored" ] || fail "unknown switch: $(cat err)"

# UPDATE names the area name that matches no area, and still updates the others.
board="$work/board"
mkdir "$board"
cp -R "$SOURCE_DIR/examples/board/." "$board/"
status=0
(cd "$board" && "$KRVXW" update "Tools.*" NOSUCHAREA -std) >out 2>err || status=$?
[ "$status" -eq 0 ] || { cat out err; fail "update with an unknown area exited $status"; }
[ "$(cat err)" = "krvxw: no area named NOSUCHAREA" ] || fail "update with an unknown area: $(cat err)"
grep -q "Tools" out || grep -q "Tools" "$board/korvex.log" || fail "update did not reach Tools.*"
status=0
(cd "$board" && "$KRVXP" update "Tools.*" -std) >out 2>err || status=$?
[ "$status" -eq 0 ] || fail "update of a known area exited $status"
[ ! -s err ] || fail "update of a known area wrote to standard error: $(cat err)"
echo "usage: ok"

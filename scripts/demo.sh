#!/usr/bin/env bash
# Sets everything up, builds, copies the example board into a scratch folder
# and runs korvex's main job there. The checkout stays clean.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh" >/dev/null
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvex-board.XXXXXX")
cp -R "$root/examples/board/." "$scratch/"
cd "$scratch"
echo "example board copied to $scratch"
echo "\$ krvxw config"
status=0
"$root/build/krvxw" config || status=$?
echo
echo "exit status: $status"
for f in korvex.log '$debug$.dmp'; do
  if [ -f "$f" ]; then
    echo "----- $f -----"
    cat "$f"
  fi
done
exit "$status"

#!/usr/bin/env bash
# Builds the Debian package of korvex and sorbel: installs what the build
# needs, builds into build/, and runs cpack there. The package lands in
# build/package/ (or the folder given as the first argument).
#   bash scripts/package.sh [OUTPUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build/package}
bash "$root/scripts/setup.sh" >/dev/null
mkdir -p "$out"
log="$out/cpack.log"
cpack --config "$root/build/CPackConfig.cmake" -B "$out" >"$log" 2>&1 || { cat "$log"; exit 1; }
rm -f "$log"
rm -rf "$out/_CPack_Packages"
for deb in "$out"/*.deb; do
  echo "$deb"
  dpkg-deb -f "$deb" Package Version Depends | sed 's/^/  /'
done
echo "install with:  sudo apt install $out/$(basename "$deb")"

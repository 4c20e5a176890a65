#!/usr/bin/env bash
# Builds an ALLFIX area file from a text list, one area a line:
#   TAG|Description|Download path
# Each record is 2535 bytes: the tag, the description and the download path
# as Pascal strings (a length byte, then a field of 40, 55 and 60 bytes) at
# offsets 0, 54 and 116; every other byte is zero. Longer texts are cut.
#   bash make_areas.sh [areas.txt [areas.dat]]
set -euo pipefail
export LC_ALL=C
in=${1:-areas.txt}
out=${2:-areas.dat}

zeros() { head -c "$1" /dev/zero; }

# text, field size: the length byte, the text, zeros to the end of the field
pascal() {
  local text=${1:0:$2}
  printf '%b' "\\$(printf '%03o' "${#text}")"
  printf '%s' "$text"
  zeros $(($2 - ${#text}))
}

: > "$out"
while IFS='|' read -r tag desc download || [ -n "$tag" ]; do
  case $tag in ''|'#'*) continue ;; esac
  {
    pascal "$tag" 40; zeros 13
    pascal "$desc" 55; zeros 6
    pascal "$download" 60; zeros 2358
  } >> "$out"
done < "$in"

#!/usr/bin/env bash
# Lays out the C++ sources as .clang-format says (clang-format 14; other
# versions break some lines differently).
#   bash scripts/format.sh           rewrites the files in place
#   bash scripts/format.sh --check   lists the files it would change, fails if any
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null \
  || { echo "$format is not installed (Debian package clang-format)" >&2; exit 2; }
version=$("$format" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
[ "$version" = 14 ] || echo "note: $format is version $version; .clang-format was set for 14" >&2
cd "$root"
files=()
for dir in base model config archives templates areas lists app converter tests fuzz bench; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' file; do
    files+=("$file")
  done < <(find "$dir" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done
if [ "${1:-}" = --check ]; then
  changed=0
  for file in "${files[@]}"; do
    "$format" --style=file "$file" | cmp -s - "$file" || { echo "$file"; changed=1; }
  done
  exit "$changed"
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$format" --style=file -i

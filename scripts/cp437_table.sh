#!/usr/bin/env bash
# Prints the Unicode code points of CP437 bytes 0x80-0xFF as the C++ table in
# base/cp437.cpp, taken from iconv's CP437 (the Unicode consortium's mapping
# VENDORS/MICSFT/PC/CP437.TXT). With --check, compares that table with the
# one in the file instead (exit 1 when they differ, 77 without iconv).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
command -v iconv >/dev/null || { echo "SKIP: iconv is not installed"; exit 77; }
table() {
  local b cp line=""
  for ((b = 0x80; b <= 0xFF; b++)); do
    cp=$(printf %b "\\x$(printf %02x "$b")" | iconv -f CP437 -t UTF-32BE | od -An -tx1 | tr -d ' \n')
    line+=$(printf '0x%04X, ' "$((16#$cp))")
    if (((b & 7) == 7)); then
      printf '    %s\n' "${line% }"
      line=""
    fi
  done
}
if [ "${1:-}" = --check ]; then
  diff <(table) <(sed -n '/^    \/\/ generated: begin/,/^    \/\/ generated: end/{//!p}' "$here/base/cp437.cpp")
else
  table
fi

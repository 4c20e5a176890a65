#!/usr/bin/env bash
# Writes the hostile archives of the bad-input tests into DIR:
#   make_archives.sh DIR
# GOOD.ZIP    a sound archive with a FILE_ID.DIZ
# TRUNC.ZIP   its first 30 bytes
# EMPTY.ZIP   zero bytes
# PASTEND.ZIP its sizes and offsets pointing far past the end of the file
# CDLOOP.ZIP  a central directory whose entry count says 65535
# EMPTY.RAR   zero bytes
# TRUNC.RAR   a RAR marker and half a main header
# LOOP.RAR    a file header whose size is 0, so a reader that steps by it
#             would read the same header forever
# BOMB.ZIP    a FILE_ID.DIZ that inflates to BOMB_MIB MiB of blanks (default
#             256, about 250 KiB packed; the unit tests take a bomb of
#             gigabytes through the extractor itself)
set -euo pipefail
mkdir -p "$1"
cd "$1"
dir=$(pwd)
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
le16() { printf '%b' "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
# Overwrites bytes of FILE at OFFSET with what stdin gives.
patch_at() { dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

printf 'A sound description\r\nof two lines\r\n' > "$tmp/FILE_ID.DIZ"
printf 'payload\n' > "$tmp/README.TXT"
rm -f GOOD.ZIP
(cd "$tmp" && zip -q -X "$dir/GOOD.ZIP" FILE_ID.DIZ README.TXT)
head -c 30 GOOD.ZIP > TRUNC.ZIP
: > EMPTY.ZIP

size=$(stat -c %s GOOD.ZIP)
eocd=$((size - 22))
cp GOOD.ZIP PASTEND.ZIP
# Local header of the first member: compressed and uncompressed size.
le32 0x7FFFFFF0 | patch_at PASTEND.ZIP 18
le32 0x7FFFFFF0 | patch_at PASTEND.ZIP 22
# End of central directory: its size and offset.
le32 0x7FFFFF00 | patch_at PASTEND.ZIP $((eocd + 12))
le32 0x7FFFFF00 | patch_at PASTEND.ZIP $((eocd + 16))
cp GOOD.ZIP CDLOOP.ZIP
le16 65535 | patch_at CDLOOP.ZIP $((eocd + 8))
le16 65535 | patch_at CDLOOP.ZIP $((eocd + 10))

: > EMPTY.RAR
marker='Rar!\x1a\x07\x00'
# Main header: CRC (the low half of the CRC-32 of the rest, which gzip's
# trailer holds), type 0x73, flags, size 13, six reserved bytes.
main_rest='\x73\x00\x00\x0d\x00\x00\x00\x00\x00\x00\x00'
printf '%b' "$marker" > TRUNC.RAR
printf '%b' "$main_rest" | head -c 5 >> TRUNC.RAR
{ printf '%b' "$marker"; printf '%b' "$main_rest" | gzip -c | tail -c 8 | head -c 2; printf '%b' "$main_rest"
  # A file header (0x74) with HEAD_SIZE 0, then room to read it again and again.
  printf '\x00\x00\x74\x00\x80\x00\x00'; head -c 200 /dev/zero; } > LOOP.RAR

head -c $((4 << 20)) /dev/zero | tr '\0' ' ' > "$tmp/one"
rm -f BOMB.ZIP
# The same 4 MiB chunk over and over, streamed into zip as "-", renamed.
for _ in $(seq $(( ${BOMB_MIB:-256} / 4 ))); do cat "$tmp/one"; done | zip -q -X -fz BOMB.ZIP -
printf '@ -\n@=FILE_ID.DIZ\n' | zipnote -w BOMB.ZIP

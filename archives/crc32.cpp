#include "archives/crc32.h"

#include <zlib.h>

#include <algorithm>

// Routes each CRC variant through zlib's crc32.
uint32_t ZipCrc32(uint32_t crc, std::span<const uint8_t> bytes) {
  uLong c = crc;
  while (!bytes.empty()) {
    // zlib takes the length as a uInt, so larger spans go through in pieces of at most 1 GiB, each
    // continuing from the previous value.
    size_t n = std::min<size_t>(bytes.size(), 1u << 30);
    c = crc32(c, bytes.data(), static_cast<uInt>(n));
    bytes = bytes.subspan(n);
  }
  return static_cast<uint32_t>(c);
}

// zlib inverts before and after; the raw steps undo both.
void Crc32Update(uint8_t byte, uint32_t& crc) {
  crc = ~ZipCrc32(~crc, std::span<const uint8_t>(&byte, 1));
}

uint32_t Crc32Block(uint32_t crc, const uint8_t* bytes, uint32_t count) {
  // A count of 0x10000 becomes 0 and leaves crc unchanged.
  count &= 0xFFFF;
  if (count == 0) return crc;
  return ~ZipCrc32(~crc, std::span<const uint8_t>(bytes, count));
}

#pragma once
// The reflected CRC-32 (polynomial 0xEDB88320) of the RAR and ZIP formats,
// all computed by zlib's crc32.

#include <cstdint>
#include <span>

// The raw steps the RAR header check is written in: neither inverts the
// value before or after.
void Crc32Update(uint8_t byte, uint32_t& crc);
// Only the low 16 bits of the count are used.
uint32_t Crc32Block(uint32_t crc, const uint8_t* bytes, uint32_t count);

// The ZIP CRC-32 of a block, starting from crc (0 for a new one).
uint32_t ZipCrc32(uint32_t crc, std::span<const uint8_t> bytes);

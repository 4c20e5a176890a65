#pragma once
// The walk over a ZIP archive's records from its start: local file headers
// yield members, central directory headers and end records are passed over.
// Only headers are read; member data is passed over by seeking unless the
// visitor reads it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archives/byte_source.h"

struct ZipMember {
  uint64_t header_offset = 0;  // of the local header's signature
  uint64_t data_offset = 0;
  uint16_t version = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t time = 0;  // MS-DOS packed
  uint16_t date = 0;
  uint32_t crc32 = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  std::string name;  // as stored
  // Compressed bytes present in the file; less than compressed_size when
  // the archive is cut short inside the member.
  uint64_t available = 0;
  // Bit 3: sizes and CRC came from the central directory.
  bool sizes_from_central = false;

  bool encrypted() const { return (flags & 0x0001) != 0; }
};

enum class ZipWalkEnd {
  kEnd,        // no more records
  kStopped,    // the visitor asked to stop
  kTruncated,  // a record or member data runs past the end of the file
  kDamaged,    // a member with a data descriptor that the central directory does not size
};

enum class ZipVisit { kNext, kStop };

using ZipVisitor = std::function<ZipVisit(const ZipMember& member, ByteSource& src)>;

// Calls visit for each local header in file order. The visitor may read
// from src; the walk goes on after the member's data wherever it left off.
[[nodiscard]] ZipWalkEnd WalkZip(ByteSource& src, const ZipVisitor& visit);

// The member's compressed data, at most max bytes of it; nullopt on a read
// error.
std::optional<std::vector<uint8_t>> ReadMemberData(ByteSource& src, const ZipMember& member,
                                                   uint64_t max);

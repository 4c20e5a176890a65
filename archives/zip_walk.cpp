// ZIP format notes (all numbers little-endian; signatures "PK" + 2 bytes):
//
// - Local file header, 03 04: version (0), flags (2), method (4), time (6),
//   date (8), CRC-32 (10), compressed size (14), uncompressed size (18),
//   name length (22), extra length (24): 26 bytes after the signature; then
//   name, extra field and data.
// - Central directory header, 01 02: 42 bytes; name, extra and comment
//   lengths at 24, 26, 28; CRC at 12, sizes at 16 and 20, local header
//   offset at 38.
// - End of central directory, 05 06: 18 bytes; central directory size at
//   8, its offset at 12, comment length at 16.
// - Flag bit 3: CRC and sizes follow the data in a descriptor and are zero
//   in the local header; the central directory has them. Archives with a
//   stub in front (self-extractors) have offsets that are short by the
//   stub's length.

#include "archives/zip_walk.h"

#include <algorithm>
#include <array>

#include "base/little_endian.h"

namespace {

constexpr size_t kLocalFixed = 26;
constexpr size_t kCentralFixed = 42;
constexpr size_t kEndFixed = 18;
constexpr uint64_t kMaxEndSearch = 4 + kEndFixed + 0xFFFF;
// Far more than any real archive's directory (about a million members).
constexpr uint32_t kMaxDirectory = 64u << 20;

struct CentralSizes {
  uint64_t local_offset = 0;  // as stored
  uint64_t stub = 0;          // what the directory's own offset is short by
  uint32_t crc32 = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
};

// The sizes of every member as the central directory gives them. Empty
// when there is no readable directory.
std::vector<CentralSizes> ReadCentralSizes(ByteSource& src) {
  std::vector<CentralSizes> result;
  uint64_t size = src.Size();
  if (size < 4 + kEndFixed) return result;
  uint64_t from = size > kMaxEndSearch ? size - kMaxEndSearch : 0;
  std::vector<uint8_t> tail(static_cast<size_t>(size - from));
  if (!src.Seek(from) || src.Read(tail) != tail.size()) return result;
  // The last end record whose comment reaches exactly to the end.
  std::optional<size_t> end;
  for (size_t i = tail.size() - (4 + kEndFixed) + 1; i-- > 0;) {
    if (tail[i] == 'P' && tail[i + 1] == 'K' && tail[i + 2] == 5 && tail[i + 3] == 6 &&
        i + 4 + kEndFixed + Le16(tail, i + 4 + 16) == tail.size()) {
      end = i;
      break;
    }
  }
  if (!end) return result;
  uint64_t end_pos = from + *end;
  uint32_t dir_size = Le32(tail, *end + 4 + 8);
  uint32_t dir_offset = Le32(tail, *end + 4 + 12);
  if (dir_size > end_pos) return result;
  uint64_t dir_start = end_pos - dir_size;
  uint64_t stub = dir_start >= dir_offset ? dir_start - dir_offset : 0;
  if (dir_size > kMaxDirectory) return result;
  std::vector<uint8_t> dir(dir_size);
  if (!src.Seek(dir_start) || src.Read(dir) != dir.size()) return result;
  size_t at = 0;
  while (at + 4 + kCentralFixed <= dir.size() && dir[at] == 'P' && dir[at + 1] == 'K' &&
         dir[at + 2] == 1 && dir[at + 3] == 2) {
    std::span<const uint8_t> h(dir.data() + at + 4, kCentralFixed);
    CentralSizes c;
    c.crc32 = Le32(h, 12);
    c.compressed_size = Le32(h, 16);
    c.uncompressed_size = Le32(h, 20);
    c.local_offset = Le32(h, 38);
    c.stub = stub;
    result.push_back(c);
    at += 4 + kCentralFixed + Le16(h, 24) + Le16(h, 26) + Le16(h, 28);
  }
  return result;
}

class Walker {
 public:
  Walker(ByteSource& src, const ZipVisitor& visit) : src_(src), visit_(visit) {}

  ZipWalkEnd Run() {
    uint64_t pos = 0;
    for (;;) {
      std::array<uint8_t, 4> sig;
      if (!src_.Seek(pos) || src_.Read(sig) != sig.size()) return ZipWalkEnd::kEnd;
      pos += sig.size();
      if (sig[0] != 'P' || sig[1] != 'K') continue;
      std::optional<uint64_t> next;
      if (sig[2] == 3 && sig[3] == 4) {
        ZipWalkEnd end = ZipWalkEnd::kEnd;
        bool stop = false;
        next = Member(pos, end, stop);
        if (stop || !next) return end;
      } else if (sig[2] == 1 && sig[3] == 2) {
        next = Skip<kCentralFixed>(pos, {24, 26, 28});
      } else if (sig[2] == 5 && sig[3] == 6) {
        next = Skip<kEndFixed>(pos, {16});
      } else {
        continue;
      }
      if (!next) return ZipWalkEnd::kTruncated;
      pos = *next;
    }
  }

 private:
  // Reads a fixed header at pos and returns the position after it and the
  // variable fields whose u16 lengths sit at the given offsets.
  template <size_t kFixed, size_t kFields>
  std::optional<uint64_t> Skip(uint64_t pos, const size_t (&fields)[kFields]) {
    std::array<uint8_t, kFixed> h;
    if (src_.Read(h) != h.size()) return std::nullopt;
    uint64_t next = pos + kFixed;
    for (size_t f : fields) next += Le16(h, f);
    if (next > src_.Size()) return std::nullopt;
    return next;
  }

  std::optional<uint64_t> Member(uint64_t pos, ZipWalkEnd& end, bool& stop) {
    end = ZipWalkEnd::kTruncated;
    std::array<uint8_t, kLocalFixed> h;
    if (src_.Read(h) != h.size()) return std::nullopt;
    ZipMember m;
    m.header_offset = pos - 4;
    m.version = Le16(h, 0);
    m.flags = Le16(h, 2);
    m.method = Le16(h, 4);
    m.time = Le16(h, 6);
    m.date = Le16(h, 8);
    m.crc32 = Le32(h, 10);
    m.compressed_size = Le32(h, 14);
    m.uncompressed_size = Le32(h, 18);
    uint16_t name_length = Le16(h, 22);
    uint16_t extra_length = Le16(h, 24);
    m.name.resize(name_length);
    if (src_.Read(std::span<uint8_t>(reinterpret_cast<uint8_t*>(m.name.data()), name_length)) !=
        name_length) {
      return std::nullopt;
    }
    m.data_offset = pos + kLocalFixed + name_length + extra_length;
    if (m.data_offset > src_.Size()) return std::nullopt;
    if ((m.flags & 0x0008) != 0 && !FromCentral(m)) {
      end = ZipWalkEnd::kDamaged;
      return std::nullopt;
    }
    uint64_t data_end = m.data_offset + m.compressed_size;
    m.available = std::min(data_end, src_.Size()) - m.data_offset;
    if (!src_.Seek(m.data_offset)) return std::nullopt;
    if (visit_(m, src_) == ZipVisit::kStop) {
      end = ZipWalkEnd::kStopped;
      stop = true;
      return data_end;
    }
    if (data_end > src_.Size()) return std::nullopt;
    return data_end;
  }

  bool FromCentral(ZipMember& m) {
    if (!central_) central_ = ReadCentralSizes(src_);
    for (const CentralSizes& c : *central_) {
      // Offsets are short by the stub in self-extractors; some writers get
      // the directory's own offset wrong instead, so both are tried.
      if (c.local_offset != m.header_offset && c.local_offset + c.stub != m.header_offset) {
        continue;
      }
      m.crc32 = c.crc32;
      m.compressed_size = c.compressed_size;
      m.uncompressed_size = c.uncompressed_size;
      m.sizes_from_central = true;
      return true;
    }
    // Not in the directory: the local sizes stand when there are any.
    return m.compressed_size != 0;
  }

  ByteSource& src_;
  const ZipVisitor& visit_;
  std::optional<std::vector<CentralSizes>> central_;
};

}  // namespace

ZipWalkEnd WalkZip(ByteSource& src, const ZipVisitor& visit) { return Walker(src, visit).Run(); }

std::optional<std::vector<uint8_t>> ReadMemberData(ByteSource& src, const ZipMember& member,
                                                   uint64_t max) {
  uint64_t n = std::min(member.available, max);
  std::vector<uint8_t> data(static_cast<size_t>(n));
  if (!src.Seek(member.data_offset) || src.Read(data) != data.size()) return std::nullopt;
  return data;
}

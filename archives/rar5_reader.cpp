/*
 * Walks the chain of RAR5 headers and hands file headers to a visitor without reading member data.
 * WalkRar5 has ReadHeader load and check one header at a time, then steps over its data area to
 * the next. One buffer is shared by the whole walk: the spans in Header and the names in
 * Rar5Member point into it, so they are valid only until the next header is read. FieldReader's
 * failure is sticky, which lets callers read several fields and test once.
 */
#include "archives/rar5_reader.h"

#include <algorithm>
#include <vector>

#include "archives/crc32.h"
#include "archives/rar_messages.h"
#include "base/little_endian.h"
#include "base/log.h"

namespace {

constexpr uint64_t kMarkerSize = 8;
constexpr size_t kCrcSize = 4;
constexpr size_t kSizeFieldMax = 3;
constexpr size_t kVintMax = 10;

// Reads fields of one header in order; any field past the end or a vint of
// more than 10 bytes sets the sticky failure.
class FieldReader {
 public:
  explicit FieldReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // Adds 7 bits per byte, lowest group first: 0x96 0x01 gives 22 + (1 << 7) = 150. Running out of
  // bytes while the high bit is still set counts as a failure.
  uint64_t Vint() {
    uint64_t value = 0;
    for (size_t i = 0; i < kVintMax && at_ < bytes_.size(); ++i) {
      const uint8_t b = bytes_[at_++];
      // The tenth byte is shifted by 63, so only its lowest bit fits the value, and no further
      // byte may follow.
      if (i == kVintMax - 1 && b > 1) break;  // more than 64 bits
      value |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
      if ((b & 0x80) == 0) return value;
    }
    failed_ = true;
    return 0;
  }
  uint32_t U32() {
    if (bytes_.size() - at_ < 4) {
      failed_ = true;
      // Moving to the end makes later fields fail too, instead of being read from the wrong place.
      at_ = bytes_.size();
      return 0;
    }
    at_ += 4;
    return Le32(bytes_, at_ - 4);
  }
  std::span<const uint8_t> Bytes(uint64_t count) {
    if (count > bytes_.size() - at_) {
      failed_ = true;
      at_ = bytes_.size();
      return {};
    }
    std::span<const uint8_t> out = bytes_.subspan(at_, count);
    at_ += count;
    return out;
  }
  size_t Left() const { return bytes_.size() - at_; }
  bool Failed() const { return failed_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

// A header read whole and its CRC checked.
struct Header {
  uint64_t type = 0;
  uint64_t flags = 0;
  uint64_t data_size = 0;
  std::span<const uint8_t> fields;  // after the common fields, extra area excluded
  std::span<const uint8_t> extra;
  uint64_t end = 0;  // offset of the data area
};

enum class ReadStatus { kOk, kCut, kBadCrc, kBadSizes };

struct HeaderRead {
  ReadStatus status = ReadStatus::kOk;
  std::optional<uint64_t> type;  // when it could be read, for naming the damage
};

// The order of checks matters: the size field is bounded before the buffer is sized, and the CRC
// is verified before flags and sizes are used. The spans in out refer to buffer and go stale when
// it is next resized.
HeaderRead ReadHeader(ByteSource& src, uint64_t p, uint64_t length, std::vector<uint8_t>& buffer,
                      Header& out) {
  HeaderRead result;
  std::array<uint8_t, kCrcSize + kSizeFieldMax> lead{};
  const size_t lead_size =
      static_cast<size_t>(std::min<uint64_t>(lead.size(), length > p ? length - p : 0));
  // At least one byte must follow the CRC, or there is no size field to read. A p at or past
  // length gives a lead_size of 0 and ends here as well.
  if (lead_size <= kCrcSize || !ReadExact(src, p, std::span(lead).first(lead_size))) {
    result.status = ReadStatus::kCut;
    return result;
  }
  FieldReader size_field(std::span<const uint8_t>(lead).subspan(kCrcSize, lead_size - kCrcSize));
  const uint64_t head_size = size_field.Vint();
  const size_t size_length = lead_size - kCrcSize - size_field.Left();
  // The type and flags take at least one byte each, hence the minimum of 2. Three size bytes hold
  // 21 bits, so head_size stays at or below 2097151, which also bounds the buffer.
  if (size_field.Failed() || size_length > kSizeFieldMax || head_size < 2) {
    // An unfinished vint means a cut archive only if the end of the source shortened the lead;
    // with all 7 bytes present the size field itself is too long.
    result.status = size_field.Failed() && lead_size < lead.size() ? ReadStatus::kCut
                                                                   : ReadStatus::kBadSizes;
    return result;
  }
  const uint64_t checked_size = size_length + head_size;
  if (!FitsFrom(length, p + kCrcSize, checked_size)) {
    result.status = ReadStatus::kCut;
    // The type is named when its bytes are there.
    buffer.resize(static_cast<size_t>(length - p - kCrcSize));
    if (ReadExact(src, p + kCrcSize, buffer)) {
      // The size field was already read from these same bytes, so the buffer holds at least
      // size_length of them.
      FieldReader cut(std::span<const uint8_t>(buffer).subspan(size_length));
      uint64_t type = cut.Vint();
      if (!cut.Failed()) result.type = type;
    }
    return result;
  }
  // The buffer starts at the size field, not after it, because the CRC covers that field too.
  buffer.resize(static_cast<size_t>(checked_size));
  if (!ReadExact(src, p + kCrcSize, buffer)) {
    result.status = ReadStatus::kCut;
    return result;
  }
  FieldReader r(std::span<const uint8_t>(buffer).subspan(size_length));
  out.type = r.Vint();
  // Recorded before the CRC check so that a damaged header can still be reported by its type.
  if (!r.Failed()) result.type = out.type;
  if (ZipCrc32(0, buffer) != Le32(lead, 0)) {
    result.status = ReadStatus::kBadCrc;
    return result;
  }
  out.flags = r.Vint();
  const uint64_t extra_size = (out.flags & kRar5HasExtra) ? r.Vint() : 0;
  out.data_size = (out.flags & kRar5HasData) ? r.Vint() : 0;
  // For example, p = 8 with a one-byte size field of 10 gives checked_size 11 and an end of 8 + 4
  // + 11 = 23.
  out.end = p + kCrcSize + checked_size;
  // Once this passes, end + data_size cannot overflow or go beyond length, which WalkRar5 relies
  // on when it advances.
  if (r.Failed() || extra_size > r.Left() || !FitsFrom(length, out.end, out.data_size)) {
    result.status = ReadStatus::kBadSizes;
    return result;
  }
  std::span<const uint8_t> rest = r.Bytes(r.Left());
  // The extra area is taken from the tail, so fields may hold more bytes than the callers parse.
  out.fields = rest.first(rest.size() - extra_size);
  out.extra = rest.last(extra_size);
  return result;
}

// Reads the extra records of a file header; false when they do not fit.
bool ReadFileExtra(std::span<const uint8_t> extra, Rar5Member& m) {
  FieldReader r(extra);
  while (r.Left() > 0) {
    const uint64_t size = r.Vint();
    // A size of 0 is refused because a record needs at least its type.
    if (r.Failed() || size == 0 || size > r.Left()) return false;
    // Each record gets its own reader, so its unparsed data is skipped and records of other types
    // are passed over.
    FieldReader record(r.Bytes(size));
    const uint64_t type = record.Vint();
    if (record.Failed()) return false;
    if (type == kRar5ExtraEncryption) m.encrypted = true;
    if (type == kRar5ExtraRedirection) m.link = true;
  }
  return true;
}

// The fields have no tags, so they must be read in exactly this order, with the time and CRC taken
// only when their flags are set.
bool ReadFileFields(const Header& h, uint64_t p, Rar5Member& m) {
  FieldReader r(h.fields);
  m.header_offset = p;
  m.header_flags = h.flags;
  m.data_size = h.data_size;
  m.file_flags = r.Vint();
  m.unpacked_size = r.Vint();
  m.attributes = r.Vint();
  if (m.file_flags & kRar5FileTime) m.mtime = r.U32();
  if (m.file_flags & kRar5FileCrc) m.data_crc = r.U32();
  m.compression = r.Vint();
  m.host_os = r.Vint();
  const uint64_t name_size = r.Vint();
  std::span<const uint8_t> name = r.Bytes(name_size);
  if (r.Failed()) return false;
  std::string_view field(reinterpret_cast<const char*>(name.data()), name.size());
  m.name = field.substr(0, field.find('\0'));
  m.base_name = RarBaseName(m.name);
  return ReadFileExtra(h.extra, m);
}

}  // namespace

bool StartsWithRar5Marker(std::span<const uint8_t> leading_bytes) {
  return leading_bytes.size() >= kRar5Marker.size() &&
         std::equal(kRar5Marker.begin(), kRar5Marker.end(), leading_bytes.begin());
}

RarWalkStatus WalkRar5(ByteSource& src, const Rar5Visitor& visit) {
  const uint64_t length = src.Size();
  std::vector<uint8_t> buffer;
  Header h;
  // The marker is not read: identification has looked at it.
  HeaderRead first = ReadHeader(src, kMarkerSize, length, buffer, h);
  if (first.status == ReadStatus::kOk && h.type == kRar5EncryptionHead) {
    lprintf(kModReadRar, kLevelTrace, "%s", kRar5EncryptedHeaders);
    return RarWalkStatus::kHeadersEncrypted;
  }
  if (first.status != ReadStatus::kOk || h.type != kRar5MainHead) {
    return RarWalkStatus::kMainHeaderCorrupt;
  }
  FieldReader main(h.fields);
  // The volume number is read only to prove that it is there; its value is not used.
  if (main.Vint() & kRar5MainVolumeNumber) (void)main.Vint();
  if (main.Failed()) return RarWalkStatus::kMainHeaderCorrupt;

  uint64_t pos = h.end + h.data_size;
  while (pos < length) {
    const uint64_t p = pos;
    HeaderRead read = ReadHeader(src, p, length, buffer, h);
    if (read.status != ReadStatus::kOk) {
      // A type that could not be read compares unequal here, so such damage is reported as a
      // corrupt block.
      return read.type == kRar5FileHead ? RarWalkStatus::kFileHeaderCorrupt
                                        : RarWalkStatus::kBlockCorrupt;
    }
    switch (h.type) {
      case kRar5FileHead: {
        Rar5Member m;
        if (!ReadFileFields(h, p, m)) return RarWalkStatus::kFileHeaderCorrupt;
        if (visit(m) == RarVisit::kStop) return RarWalkStatus::kStopped;
        break;
      }
      case kRar5EndHead: return RarWalkStatus::kEnd;
      case kRar5ServiceHead: break;
      case kRar5MainHead:
      case kRar5EncryptionHead: return RarWalkStatus::kBlockCorrupt;
      // The header's sizes have been checked, so an unknown type can be logged and stepped over
      // like a service header.
      default:
        lprintf(kModReadRar, kLevelWarning, kRarUnknownBlock,
                static_cast<unsigned>(std::min<uint64_t>(h.type, 0xFFFFFFFF)));
        break;
    }
    pos = h.end + h.data_size;  // past p: every header is at least 7 bytes
  }
  // No end-of-archive header: a cut archive keeps what was walked.
  return RarWalkStatus::kEnd;
}

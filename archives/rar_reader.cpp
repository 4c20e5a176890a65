/*
 * Walks the block headers of a RAR archive and looks for a description file among the member
 * names, unpacking nothing. WalkNames reads the leading bytes, picks WalkRar5 or WalkRar, and
 * reduces members of either format to a NamedMember for the callback. WalkRar checks the main
 * header, then hands one shared header buffer to a block function per step, which answers with the
 * next offset or the reason to end. FindRarDescriptionMember and RarHasDescription turn that
 * outcome into their own result and log damage in their own wording.
 */
#include "archives/rar_reader.h"

#include <algorithm>
#include <memory>

#include "archives/crc32.h"
#include "archives/description_name.h"
#include "archives/rar5_reader.h"
#include "archives/rar_messages.h"
#include "base/little_endian.h"
#include "base/log.h"

namespace {

constexpr uint64_t kMarkerSize = 7;
constexpr size_t kBaseSize = 7;
constexpr size_t kMainSize = 13;
constexpr size_t kLongBlockSize = 11;  // base and ADD_SIZE
constexpr size_t kSubBlockSize = 14;   // base, DATA_SIZE, SUB_TYPE, LEVEL
// Seven base bytes plus 25 bytes of fixed fields. The name starts here, or at 40 when the two high
// size words come first.
constexpr size_t kFileFixedEnd = 32;
constexpr size_t kFileLargeEnd = 40;
constexpr size_t kHeaderMax = 0xFFFF;  // HEAD_SIZE is a u16

using HeaderBuffer = std::array<uint8_t, kHeaderMax>;

// Low 16 bits of the CRC-32 of the header bytes after HEAD_CRC, up to end.
uint16_t HeaderCrc(std::span<const uint8_t> h, size_t end) {
  // The sum starts at offset 2 because HEAD_CRC cannot cover itself. end counts from the start of
  // the header, so it must be at least 2 or the subtraction wraps.
  uint32_t crc = Crc32Block(0xFFFFFFFF, h.data() + 2, static_cast<uint32_t>(end - 2));
  return static_cast<uint16_t>(~crc & 0xFFFF);
}

// Result of one block. next has a meaning only while status is kEnd; with another status WalkRar
// returns that status at once and ignores the offset.
struct BlockStep {
  RarWalkStatus status = RarWalkStatus::kEnd;  // kEnd: go on at next
  uint64_t next = 0;
};

// Reads the header in two passes: the fixed 32 bytes first, to learn HEAD_SIZE and NAME_SIZE, then
// the whole header once those sizes agree. The visitor sees a member only after the sizes, the CRC
// and the extent of the packed data have passed.
BlockStep WalkFileHeader(ByteSource& src, std::span<uint8_t> h, uint64_t p, uint64_t length,
                         const RarVisitor& visit) {
  constexpr BlockStep kDamaged{RarWalkStatus::kFileHeaderCorrupt, 0};
  if (!FitsFrom(length, p, kFileFixedEnd) || !ReadExact(src, p, h.first(kFileFixedEnd))) {
    return kDamaged;
  }
  const uint16_t flags = Le16(h, 3);
  const size_t head_size = Le16(h, 5);
  const size_t name_size = Le16(h, 26);
  if (name_size > kRarNameMax) return kDamaged;
  const bool large = (flags & kRarFileLarge) != 0;
  const size_t name_at = large ? kFileLargeEnd : kFileFixedEnd;
  // With the large flag and a 12-character name this is 40 + 12 = 52, so a HEAD_SIZE of 51 is
  // damage and 52 is the least accepted.
  const size_t name_end = name_at + name_size;
  // A header shorter than its own fields would put the next block inside it.
  if (head_size < name_end) return kDamaged;
  if (!FitsFrom(length, p, head_size) || !ReadExact(src, p, h.first(head_size))) {
    return kDamaged;
  }
  // RAR 1.5/2.0 check the base, the fixed fields and the name; later
  // versions the whole header, extended time and Unicode name included.
  const uint16_t head_crc = Le16(h, 0);
  // Either sum is enough. Both ranges lie inside the bytes just read, since head_size is at least
  // name_end and name_end is at least 32 + name_size.
  if (HeaderCrc(h, kFileFixedEnd + name_size) != head_crc && HeaderCrc(h, head_size) != head_crc) {
    return kDamaged;
  }
  RarMember m;
  m.header_offset = p;
  m.flags = flags;
  m.head_size = static_cast<uint16_t>(head_size);
  m.pack_size = Le32(h, 7);
  m.unp_size = Le32(h, 11);
  // The high words extend the 32-bit sizes: HIGH_PACK_SIZE 1 with PACK_SIZE 5 gives 4294967301.
  // Without the flag, offsets 32 to 39 already belong to the name or what follows it, so they must
  // not be read as sizes.
  if (large) {
    m.pack_size |= static_cast<uint64_t>(Le32(h, 32)) << 32;
    m.unp_size |= static_cast<uint64_t>(Le32(h, 36)) << 32;
  }
  m.host_os = h[15];
  m.file_crc = Le32(h, 16);
  m.ftime = Le32(h, 20);
  m.unp_ver = h[24];
  m.method = h[25];
  m.attr = Le32(h, 28);
  // Checked before the visit, so a member whose packed data runs past the end of the archive is
  // reported as damage and never offered as a match.
  if (!FitsFrom(length, p + head_size, m.pack_size)) return kDamaged;
  std::string_view field(reinterpret_cast<const char*>(h.data() + name_at), name_size);
  // A Unicode name follows the plain one after a NUL.
  m.stored_name = field.substr(0, field.find('\0'));
  // Both names are views into h, which the next block read overwrites. A visitor that wants to
  // keep a name has to copy it.
  m.base_name = RarBaseName(m.stored_name);
  if (visit(m) == RarVisit::kStop) return {RarWalkStatus::kStopped, 0};
  return {RarWalkStatus::kEnd, p + head_size + m.pack_size};
}

// Steps over a block that is not a file header. It relies on WalkRar having put the seven base
// bytes in h, and works out from the type and flags whether a data size follows them. The CRC of
// these blocks is not checked, only their sizes.
BlockStep WalkOtherBlock(ByteSource& src, std::span<uint8_t> h, uint64_t p, uint64_t length) {
  const uint8_t type = h[2];
  const uint16_t flags = Le16(h, 3);
  const size_t head_size = Le16(h, 5);
  size_t fields = kBaseSize;
  bool has_data_size = false;
  switch (type) {
    case kRarCommentHead: lprintf(kModReadRar, kLevelTrace, kRarCommentBlock); break;
    case kRarAuthHead: lprintf(kModReadRar, kLevelTrace, kRarAuthEnvelope); break;
    case kRarSubHead:
      lprintf(kModReadRar, kLevelTrace, kRarSubblock);
      // A subblock is taken to carry DATA_SIZE whatever its flags say; the recovery and unknown
      // types below carry one only with kRarLongBlock set.
      fields = kSubBlockSize;
      has_data_size = true;
      break;
    case kRarRecoveryHead:
      lprintf(kModReadRar, kLevelTrace, kRarRecoveryRecord);
      has_data_size = (flags & kRarLongBlock) != 0;
      break;
    default:
      lprintf(kModReadRar, kLevelWarning, kRarUnknownBlock, type);
      has_data_size = (flags & kRarLongBlock) != 0;
      break;
  }
  // Raises 7 to 11 so that the four size bytes at offset 7 are inside the header. A subblock stays
  // at 14.
  if (has_data_size) fields = std::max(fields, kLongBlockSize);
  constexpr BlockStep kDamaged{RarWalkStatus::kBlockCorrupt, 0};
  // The lower bound is at least 7, so a HEAD_SIZE of 0 is refused here instead of leaving the walk
  // on the same offset forever.
  if (head_size < fields || !FitsFrom(length, p, head_size)) return kDamaged;
  uint64_t data_size = 0;
  if (has_data_size) {
    if (!ReadExact(src, p, h.first(fields))) return kDamaged;
    data_size = Le32(h, 7);
  }
  if (!FitsFrom(length, p + head_size, data_size)) return kDamaged;
  return {RarWalkStatus::kEnd, p + head_size + data_size};
}

}  // namespace

std::string_view RarBaseName(std::string_view stored_name) {
  // "DOCS\SUB/FILE.TXT" gives "FILE.TXT". A name that ends in a separator gives an empty base
  // name.
  size_t cut = stored_name.find_last_of("\\/");
  return cut == std::string_view::npos ? stored_name : stored_name.substr(cut + 1);
}

bool StartsWithRarMarker(std::span<const uint8_t> leading_bytes) {
  // The length test has to come first: std::equal takes its count from the marker and would read
  // past a shorter span.
  return leading_bytes.size() >= kRarMarker.size() &&
         std::equal(kRarMarker.begin(), kRarMarker.end(), leading_bytes.begin());
}

RarWalkStatus WalkRar(ByteSource& src, const RarVisitor& visit) {
  // 65535 bytes are kept off the stack. As HEAD_SIZE is 16 bits wide, h.first(head_size) cannot
  // exceed the buffer.
  auto buffer = std::make_unique<HeaderBuffer>();
  std::span<uint8_t> h(*buffer);
  const uint64_t length = src.Size();

  // The marker block is not read: identification has looked at it.
  if (!ReadExact(src, kMarkerSize, h.first(kMainSize)) || HeaderCrc(h, kMainSize) != Le16(h, 0)) {
    return RarWalkStatus::kMainHeaderCorrupt;
  }
  uint64_t pos = kMarkerSize + kMainSize;
  if (Le16(h, 3) & kRarMainComment) {
    // The comment is inside the main header, which is then HEAD_SIZE long.
    const size_t head_size = Le16(h, 5);
    if (head_size < kMainSize || !FitsFrom(length, kMarkerSize, head_size)) {
      return RarWalkStatus::kMainHeaderCorrupt;
    }
    pos = kMarkerSize + head_size;
  }

  while (pos < length) {
    const uint64_t p = pos;
    if (!ReadExact(src, p, h.first(kBaseSize))) {
      // A cut base: named after its type when the type byte is there.
      std::optional<size_t> got = src.ReadAt(p, h.first(kBaseSize));
      return got && *got > 2 && h[2] == kRarFileHead ? RarWalkStatus::kFileHeaderCorrupt
                                                     : RarWalkStatus::kBlockCorrupt;
    }
    BlockStep step = h[2] == kRarFileHead ? WalkFileHeader(src, h, p, length, visit)
                                          : WalkOtherBlock(src, h, p, length);
    if (step.status != RarWalkStatus::kEnd) return step.status;
    pos = step.next;  // past p: every header is at least 7 bytes
  }
  return RarWalkStatus::kEnd;
}

namespace {

// The caller supplies the wording, this function the level: a bad main header is a warning, damage
// further on is major. The other outcomes log nothing here.
void LogDamage(RarWalkStatus status, const char* main_line, const char* file_line,
               const char* block_line) {
  switch (status) {
    case RarWalkStatus::kMainHeaderCorrupt:
      lprintf(kModReadRar, kLevelWarning, "%s", main_line);
      break;
    case RarWalkStatus::kFileHeaderCorrupt:
      lprintf(kModReadRar, kLevelMajor, "%s", file_line);
      break;
    case RarWalkStatus::kBlockCorrupt: lprintf(kModReadRar, kLevelMajor, "%s", block_line); break;
    case RarWalkStatus::kEnd:
    case RarWalkStatus::kStopped:
    case RarWalkStatus::kHeadersEncrypted: break;
  }
}

bool IsDamage(RarWalkStatus status) {
  return status == RarWalkStatus::kMainHeaderCorrupt ||
         status == RarWalkStatus::kFileHeaderCorrupt || status == RarWalkStatus::kBlockCorrupt;
}

// A member as the operations see it, from either format.
struct NamedMember {
  std::string_view stored_name;
  std::string_view base_name;
  bool passed_over = false;  // never chosen as the description
};

// A failed read counts as zero bytes, which sends the source to WalkRar; its main header check
// then decides. WalkRar does not test the marker itself.
RarWalkStatus WalkNames(ByteSource& src, const std::function<RarVisit(const NamedMember&)>& visit) {
  std::array<uint8_t, kRar5Marker.size()> lead{};
  const size_t got = src.ReadAt(0, lead).value_or(0);
  if (!StartsWithRar5Marker(std::span<const uint8_t>(lead.data(), got))) {
    return WalkRar(src, [&](const RarMember& m) { return visit({m.stored_name, m.base_name}); });
  }
  return WalkRar5(src, [&](const Rar5Member& m) {
    // Nothing an encrypted member or a link holds can be read back.
    const bool passed_over = m.encrypted || m.link || (m.file_flags & kRar5FileDirectory) != 0;
    return visit({m.name, m.base_name, passed_over});
  });
}

}  // namespace

RarFindResult FindRarDescriptionMember(ByteSource& src, std::span<const std::string> desc_names,
                                       const RarMemberLineHook& member_line) {
  RarFindResult result;
  RarWalkStatus status = WalkNames(src, [&](const NamedMember& m) {
    // Copied because the name is a view without a terminating NUL, while the log call needs a C
    // string. The same copy is then moved into the result.
    std::string stored(m.stored_name);
    const std::string* match = m.passed_over ? nullptr
                                             : MatchingDescriptionName(desc_names, m.base_name);
    // The screen and log lines come before the decision, so the chosen member is listed too, under
    // the configured name that matched and not its own base name.
    if (member_line) {
      if (match) {
        member_line(*match, kRarMatchAttribute);
      } else {
        member_line(m.base_name, kRarOtherMemberAttribute);
      }
    }
    lprintf(kModReadRar, kLevelDetail, kRarMemberName, stored.c_str());
    if (!match) return RarVisit::kContinue;
    result.status = RarFindStatus::kFound;
    result.stored_name = std::move(stored);
    result.base_name = std::string(m.base_name);
    result.matched_name = *match;
    return RarVisit::kStop;
  });
  LogDamage(status, kRarFindMainHeaderCorrupt, kRarFindFileHeaderCorrupt, kRarFindBlockCorrupt);
  // Encrypted headers are not counted as damage here, so the status stays kNotFound;
  // RarHasDescription reports them as damaged.
  if (IsDamage(status)) result.status = RarFindStatus::kDamaged;
  return result;
}

RarFindResult FindRarDescriptionMember(FileSystem& files, std::string_view archive_path,
                                       std::span<const std::string> desc_names,
                                       const RarMemberLineHook& member_line) {
  std::unique_ptr<FileByteSource> src = FileByteSource::Open(files, archive_path);
  if (!src) {
    RarFindResult result;
    result.status = RarFindStatus::kCannotOpen;
    return result;
  }
  return FindRarDescriptionMember(*src, desc_names, member_line);
}

RarHasDescriptionResult RarHasDescription(ByteSource& src,
                                          std::span<const std::string> desc_names) {
  // A member of the name counts even when it cannot be unpacked: adding a
  // second one would not help.
  RarWalkStatus status = WalkNames(src, [&](const NamedMember& m) {
    // passed_over is ignored on purpose here, unlike in the find.
    return MatchingDescriptionName(desc_names, m.base_name) ? RarVisit::kStop : RarVisit::kContinue;
  });
  LogDamage(status, kRarHasMainHeaderCorrupt, kRarHasFileHeaderCorrupt, kRarHasBlockCorrupt);
  if (status == RarWalkStatus::kStopped) return RarHasDescriptionResult::kPresent;
  // Nothing can be added to an archive whose headers we cannot read.
  if (status == RarWalkStatus::kHeadersEncrypted) return RarHasDescriptionResult::kDamaged;
  return IsDamage(status) ? RarHasDescriptionResult::kDamaged : RarHasDescriptionResult::kAbsent;
}

RarHasDescriptionResult RarHasDescription(FileSystem& files, std::string_view archive_path,
                                          std::span<const std::string> desc_names) {
  std::unique_ptr<FileByteSource> src = FileByteSource::Open(files, archive_path);
  if (!src) return RarHasDescriptionResult::kAbsent;
  return RarHasDescription(*src, desc_names);
}

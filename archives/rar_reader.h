#pragma once
// The block headers of a RAR 1.5-4.x archive, walked without unpacking.
//
// Format notes: all numbers little-endian. Marker block (7 bytes), then the
// main header (13 bytes, more when flag 0x0002 puts the archive comment in
// it), then blocks that each start with HEAD_CRC u16, HEAD_TYPE u8,
// HEAD_FLAGS u16, HEAD_SIZE u16. A file header (0x74) goes on with
// PACK_SIZE u32, UNP_SIZE u32, HOST_OS u8, FILE_CRC u32, FTIME u32,
// UNP_VER u8, METHOD u8, NAME_SIZE u16, ATTR u32; flag 0x0100 adds
// HIGH_PACK_SIZE u32 and HIGH_UNP_SIZE u32; then the name. Flag 0x0200 puts
// a NUL and an encoded Unicode name after the plain one; flags 0x0400 (salt)
// and 0x1000 (extended time) add fields after the name, inside HEAD_SIZE.
// RAR 1.5/2.0 take HEAD_CRC over the base, the fixed fields and the name;
// RAR 2.9 and later over the whole header.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archives/byte_source.h"
#include "base/platform.h"

// "Rar!" 1A 07 00. RAR5 archives carry "Rar!" 1A 07 01 00 and are another
// format, walked by WalkRar5; the operations below read both.
inline constexpr std::array<uint8_t, 7> kRarMarker = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
bool StartsWithRarMarker(std::span<const uint8_t> leading_bytes);

// The name field holds at most this many characters.
inline constexpr size_t kRarNameMax = 1023;

inline constexpr uint8_t kRarFileHead = 0x74;
inline constexpr uint8_t kRarCommentHead = 0x75;
inline constexpr uint8_t kRarAuthHead = 0x76;
inline constexpr uint8_t kRarSubHead = 0x77;
inline constexpr uint8_t kRarRecoveryHead = 0x78;

inline constexpr uint16_t kRarMainComment = 0x0002;
inline constexpr uint16_t kRarLongBlock = 0x8000;
inline constexpr uint16_t kRarFileLarge = 0x0100;
inline constexpr uint16_t kRarFileUnicode = 0x0200;
inline constexpr uint16_t kRarFileSalt = 0x0400;
inline constexpr uint16_t kRarFileExtTime = 0x1000;

// A stored name after its last '\' or '/'.
std::string_view RarBaseName(std::string_view stored_name);

// One file header. The views live until the visitor returns.
struct RarMember {
  uint64_t header_offset = 0;
  uint16_t flags = 0;
  uint16_t head_size = 0;
  uint64_t pack_size = 0;
  uint64_t unp_size = 0;
  uint8_t host_os = 0;
  uint32_t file_crc = 0;
  uint32_t ftime = 0;
  uint8_t unp_ver = 0;
  uint8_t method = 0;
  uint32_t attr = 0;
  std::string_view stored_name;  // the name field up to its first NUL, folders included
  std::string_view base_name;    // after the last '\' or '/'
};

enum class RarVisit { kContinue, kStop };

enum class RarWalkStatus {
  kEnd,                // every block walked
  kStopped,            // the visitor stopped the walk
  kMainHeaderCorrupt,  // main header unreadable or its CRC wrong
  kFileHeaderCorrupt,  // a file header failed its CRC or its sizes do not fit
  kBlockCorrupt,       // another block's sizes do not fit the archive
  kHeadersEncrypted,   // RAR5: the headers after the first are encrypted
};

using RarVisitor = std::function<RarVisit(const RarMember&)>;

// Walks every block from offset 7, logging the blocks that are not file
// headers, and hands each file header to the visitor. Damage is not logged
// here: each operation reports it in its own words.
[[nodiscard]] RarWalkStatus WalkRar(ByteSource& src, const RarVisitor& visit);

// Shows a member on the status screen: the name and a colour attribute.
using RarMemberLineHook = std::function<void(std::string_view name, uint8_t attribute)>;
inline constexpr uint8_t kRarOtherMemberAttribute = 0x1B;
inline constexpr uint8_t kRarMatchAttribute = 0x1A;

enum class RarFindStatus { kFound, kNotFound, kCannotOpen, kDamaged };

// The member to extract. The unpacker gets stored_name; the extracted file
// is read from the work directory under matched_name.
struct RarFindResult {
  RarFindStatus status = RarFindStatus::kNotFound;
  std::string stored_name;
  std::string base_name;
  std::string matched_name;  // the description-file name that matched
};

// The walk of FindDescriptionInRar up to the extraction: the first member
// whose base name matches one of desc_names (masks for strcmpx, in
// configuration order), with its member lines and log lines. A RAR5 member
// that is encrypted, a link or a folder is listed but never chosen.
[[nodiscard]] RarFindResult FindRarDescriptionMember(ByteSource& src,
                                                     std::span<const std::string> desc_names,
                                                     const RarMemberLineHook& member_line = {});
// The same on a file; the archive is closed again before this returns.
[[nodiscard]] RarFindResult FindRarDescriptionMember(
    FileSystem& files, std::string_view archive_path, std::span<const std::string> desc_names,
    const RarMemberLineHook& member_line = {});

enum class RarHasDescriptionResult { kAbsent = 0, kPresent = 1, kDamaged = -1 };

// Whether a member's base name matches a description-file name. An archive
// that cannot be opened counts as absent.
[[nodiscard]] RarHasDescriptionResult RarHasDescription(ByteSource& src,
                                                        std::span<const std::string> desc_names);
[[nodiscard]] RarHasDescriptionResult RarHasDescription(
    FileSystem& files, std::string_view archive_path, std::span<const std::string> desc_names);

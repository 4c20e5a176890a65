#pragma once
// The headers of a RAR5 archive, walked without unpacking.
//
// Format notes: after the 8-byte marker, every header is HEAD_CRC u32 (the
// CRC-32 of the header from HEAD_SIZE to its end), HEAD_SIZE vint (the bytes
// after it, at most 3 bytes long), HEAD_TYPE vint, HEAD_FLAGS vint, then
// EXTRA_SIZE vint with flag 0x0001 and DATA_SIZE vint with flag 0x0002, the
// fields of the type, and the extra area, the last EXTRA_SIZE bytes of the
// header. DATA_SIZE bytes follow the header. A vint holds 7 bits a byte,
// lowest first; a set high bit means another byte follows.
// Types: 1 main (archive flags, volume number with flag 0x0002), 2 file,
// 3 service (both: file flags, unpacked size, attributes, mtime u32 with
// file flag 0x0002, data CRC u32 with 0x0004, compression info, host OS,
// name length, name in UTF-8 with '/' between folders), 4 archive
// encryption (every later header is encrypted), 5 end of archive.
// An extra record is SIZE vint (the bytes after it), TYPE vint, data; type
// 0x01 in a file header means the file is encrypted, 0x05 that it is a link.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "archives/byte_source.h"
#include "archives/rar_reader.h"

inline constexpr std::array<uint8_t, 8> kRar5Marker = {0x52, 0x61, 0x72, 0x21,
                                                       0x1A, 0x07, 0x01, 0x00};
bool StartsWithRar5Marker(std::span<const uint8_t> leading_bytes);

inline constexpr uint64_t kRar5MainHead = 1;
inline constexpr uint64_t kRar5FileHead = 2;
inline constexpr uint64_t kRar5ServiceHead = 3;
inline constexpr uint64_t kRar5EncryptionHead = 4;
inline constexpr uint64_t kRar5EndHead = 5;

inline constexpr uint64_t kRar5HasExtra = 0x0001;
inline constexpr uint64_t kRar5HasData = 0x0002;
inline constexpr uint64_t kRar5MainVolumeNumber = 0x0002;
inline constexpr uint64_t kRar5FileDirectory = 0x0001;
inline constexpr uint64_t kRar5FileTime = 0x0002;
inline constexpr uint64_t kRar5FileCrc = 0x0004;
inline constexpr uint64_t kRar5ExtraEncryption = 0x01;
inline constexpr uint64_t kRar5ExtraRedirection = 0x05;

// One file header. The views live until the visitor returns.
struct Rar5Member {
  uint64_t header_offset = 0;
  uint64_t header_flags = 0;
  uint64_t data_size = 0;
  uint64_t file_flags = 0;
  uint64_t unpacked_size = 0;
  uint64_t attributes = 0;
  std::optional<uint32_t> mtime;
  std::optional<uint32_t> data_crc;
  uint64_t compression = 0;
  uint64_t host_os = 0;
  bool encrypted = false;      // an encryption record in the extra area
  bool link = false;           // a redirection record: no data of its own
  std::string_view name;       // up to its first NUL, folders included
  std::string_view base_name;  // after the last '/' or '\'
};

using Rar5Visitor = std::function<RarVisit(const Rar5Member&)>;

// Walks every header from offset 8 up to the end-of-archive header and
// hands each file header to the visitor. Service headers are skipped; an
// archive encryption header ends the walk with kHeadersEncrypted.
[[nodiscard]] RarWalkStatus WalkRar5(ByteSource& src, const Rar5Visitor& visit);

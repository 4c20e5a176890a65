#pragma once
// Builds RAR5 archives of stored members for tests, filling in the header
// and data CRCs, so a test changes one field and says which:
//   Rar5Bytes().Main().File({.name = "FILE_ID.DIZ", .data = "hi"}).End().Build()

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A vint: 7 bits a byte, lowest first, high bit set on every byte but the last.
std::string Rar5Vint(uint64_t value);
// One extra-area record: its size, type and data.
std::string Rar5ExtraRecord(uint64_t type, std::string_view data);
// The file time record with a Unix modification time.
std::string Rar5UnixMtimeRecord(uint32_t mtime);
// The marker alone.
std::string Rar5Marker();

struct Rar5FileFields {
  std::string name{};
  std::string data{};            // stored: written as it is, unpacked size its length
  uint64_t header_type = 2;      // 3 makes it a service header
  uint64_t file_flags = 0x0006;  // mtime and data CRC present
  uint64_t attributes = 0x20;
  uint32_t mtime = 0x5E0BE100;          // Unix time, 2020-01-01 00:00:00 UTC
  uint64_t host_os = 0;                 // Windows
  std::string extra{};                  // extra records, see Rar5ExtraRecord
  std::optional<uint64_t> data_size{};  // default: the data's length
  std::optional<uint32_t> head_crc{};   // default: the right one
};

class Rar5Bytes {
 public:
  // The marker and the main header.
  Rar5Bytes& Main(uint64_t archive_flags = 0);
  Rar5Bytes& File(const Rar5FileFields& file);
  // An archive encryption header (AES-256, no password check value).
  Rar5Bytes& Encryption();
  Rar5Bytes& End();
  // Any header: HEAD_CRC and HEAD_SIZE around type, flags and what follows.
  // EXTRA_SIZE and DATA_SIZE are written when the flags ask for them.
  Rar5Bytes& Header(uint64_t type, uint64_t flags, std::string_view fields,
                    std::string_view extra = {}, std::string_view data = {},
                    std::optional<uint32_t> head_crc = std::nullopt);
  // HEAD_CRC and HEAD_SIZE around the bytes given, type and flags included.
  Rar5Bytes& RawHeader(std::string_view body, std::optional<uint32_t> head_crc = std::nullopt);
  Rar5Bytes& Raw(std::string_view bytes);
  std::string Build() const { return bytes_; }

 private:
  std::string bytes_;
};

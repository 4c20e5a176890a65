#pragma once
// Builds RAR 1.5-4.x archives byte by byte for tests, filling in the header
// CRCs, so a test changes one field and says which:
//   RarBytes().Main().File({.name = "A.TXT", .head_size = 5}).Build()

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/le_bytes.h"

struct RarMainFields {
  uint16_t flags = 0;
  std::string comment{};  // placed inside the header; set flag 0x0002 with it
  std::optional<uint16_t> head_size{};
  std::optional<uint16_t> head_crc{};
};

// Which bytes HEAD_CRC covers: everything after it up to the end of the
// header (RAR 2.9 and later), or the base, the 25 fixed bytes and the name
// (RAR 1.5/2.0), or none (a wrong value).
enum class RarCrc { kWholeHeader, kFixedAndName, kWrong };

struct RarFileFields {
  std::string name{};
  std::string data{};  // the packed bytes after the header
  uint16_t flags = 0x8000;
  std::optional<uint16_t> head_size{};  // default: the bytes written
  std::optional<uint16_t> name_size{};  // default: the name's length
  std::optional<uint32_t> pack_size{};  // default: the data's length
  uint32_t high_pack_size = 0;          // written with flag 0x0100
  uint32_t high_unp_size = 0;
  std::string after_name{};  // Unicode name, salt, extended time ...
  RarCrc crc = RarCrc::kWholeHeader;
  uint8_t host_os = 0;
  uint32_t ftime = 0x20EEB2CF;
  uint8_t unp_ver = 20;
  uint8_t method = 0x30;
  uint32_t attr = 0x20;
};

// Any other block; HEAD_CRC is left as given (nothing checks it).
struct RarBlockFields {
  uint8_t type = 0x7B;
  uint16_t flags = 0;
  std::string fields{};  // after the base: ADD_SIZE, SUB_TYPE ...
  std::string data{};    // after the header
  std::optional<uint16_t> head_size{};
  uint16_t head_crc = 0;
};

class RarBytes {
 public:
  // The marker block and the main header.
  RarBytes& Main(const RarMainFields& header = {});
  RarBytes& File(const RarFileFields& file);
  RarBytes& Block(const RarBlockFields& block);
  // 0x77 with DATA_SIZE, SUB_TYPE and LEVEL, then the data.
  RarBytes& SubBlock(std::string_view data, uint16_t sub_type = 0x0101);
  // 0x78 with ADD_SIZE (flag 0x8000), then the data.
  RarBytes& RecoveryRecord(std::string_view data);
  // The end-of-archive block 0x7B.
  RarBytes& End();
  RarBytes& Raw(std::string_view bytes);
  std::string Build() const { return bytes_; }

 private:
  std::string bytes_;
};

// Extended-time field with the modification time's extra precision only
// (one byte), as RAR 2.9 and later write it.
std::string RarExtTimeMtimeOnly();

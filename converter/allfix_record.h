#pragma once
// The ALLFIX area file: fixed records of 2535 bytes, one per area, read one
// after the other; a trailing partial record is not used.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/platform.h"

inline constexpr size_t kAllfixRecordSize = 2535;

// Format notes: the three texts are Pascal strings, a length byte followed
// by a field of fixed size. A text ends at its first zero byte, at the
// length its length byte gives, or at the end of its field, whichever comes
// first. No other byte of the record is used.
struct AllfixField {
  size_t offset;  // of the length byte
  size_t size;    // of the text field after it
};
inline constexpr AllfixField kAllfixTag = {0, 40};
inline constexpr AllfixField kAllfixDescription = {54, 55};
inline constexpr AllfixField kAllfixDownload = {116, 60};

struct AllfixArea {
  std::string tag;
  std::string description;
  std::string download;
};

using AllfixRecord = std::array<uint8_t, kAllfixRecordSize>;

AllfixArea DecodeAllfixRecord(std::span<const uint8_t, kAllfixRecordSize> record);

enum class RecordRead { kRecord, kEnd, kError };

class AllfixReader {
 public:
  explicit AllfixReader(InputFile& file) : file_(file) {}
  // Fills record with the next whole record; kEnd at the end of the file or
  // before a trailing partial record.
  [[nodiscard]] RecordRead Next(AllfixRecord& record);

 private:
  InputFile& file_;
};

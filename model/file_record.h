#pragma once
// File records, comment blocks and description lines, and the day numbers
// their ages are compared by.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <list>
#include <string>
#include <string_view>

#include "base/memory_tally.h"
#include "base/node_pool.h"

// Record flags. A file found in the directory carries exactly one of the
// five age bits; a record without a file carries none.
enum RecordFlag : uint8_t {
  RecWeek1 = 0x01,
  RecWeek2 = 0x02,
  RecWeek3 = 0x04,
  RecWeek4 = 0x08,
  RecOffline = 0x10,
  RecFresh = 0x20,
  RecOlder = 0x80,
};
inline constexpr uint8_t kRecAgeBits = RecWeek1 | RecWeek2 | RecWeek3 | RecWeek4 | RecOlder;

// What the memory tally counts for a record, and for a line besides its
// text: fixed figures, not their sizes here.
inline constexpr uint32_t kFileRecordTally = 93;
inline constexpr uint32_t kDescLineTally = 8;

// A description line holds at most this many characters.
inline constexpr size_t kDescLineMax = 1023;

// A line's text: a view of the bytes the line was read from (its area's
// FILES.BBS image, which lives as long as the area's records) until someone
// changes it, its own string from then on.
class LineText {
 public:
  LineText() = default;
  LineText(std::string text) : owned_(std::move(text)) {}  // NOLINT: implicit
  LineText(std::string_view text) : owned_(text) {}        // NOLINT: implicit
  LineText(const char* text) : owned_(text) {}             // NOLINT: implicit

  // TEXT must outlive the line and every copy of it.
  static LineText View(std::string_view text) {
    LineText line;
    line.view_ = text.data();
    line.view_size_ = text.size();
    return line;
  }

  std::string_view view() const {
    return view_ != nullptr ? std::string_view(view_, view_size_) : std::string_view(owned_);
  }
  operator std::string_view() const { return view(); }          // NOLINT: implicit
  operator std::string() const { return std::string(view()); }  // NOLINT: implicit
  // The text as a string of its own, copied out of the bytes it viewed.
  std::string& Own() {
    if (view_ != nullptr) {
      owned_.assign(view_, view_size_);
      view_ = nullptr;
    }
    return owned_;
  }
  bool is_view() const { return view_ != nullptr; }

  const char* data() const { return view().data(); }
  size_t size() const { return view().size(); }
  bool empty() const { return size() == 0; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  char operator[](size_t i) const { return data()[i]; }
  char front() const { return view().front(); }
  char back() const { return view().back(); }
  size_t find(char c, size_t pos = 0) const { return view().find(c, pos); }
  size_t find(std::string_view s, size_t pos = 0) const { return view().find(s, pos); }
  bool starts_with(std::string_view s) const { return view().starts_with(s); }
  std::string_view substr(size_t pos, size_t n = std::string_view::npos) const {
    return view().substr(pos, n);
  }
  bool operator==(const LineText& other) const { return view() == other.view(); }
  bool operator==(std::string_view other) const { return view() == other; }
  bool operator==(const char* other) const { return view() == other; }
  bool operator==(const std::string& other) const { return view() == other; }

 private:
  std::string owned_;
  const char* view_ = nullptr;
  size_t view_size_ = 0;
};
std::ostream& operator<<(std::ostream& out, const LineText& text);
inline std::string operator+(std::string left, const LineText& right) {
  return std::move(left.append(right.view()));
}
inline std::string operator+(const LineText& left, std::string_view right) {
  return std::string(left.view()).append(right);
}
inline std::string operator+(const char* left, const LineText& right) {
  return std::string(left).append(right.view());
}

struct DescLine {
  LineText text;
};
// The nodes come from the thread's pool: see base/node_pool.h.
using DescLines = std::list<DescLine, PoolAllocator<DescLine>>;

// The name field of a stored record is 60 bytes with its terminator.
class RecordName {
 public:
  static constexpr size_t kMaxChars = 59;

  // False, and the name unchanged, when text is longer than kMaxChars.
  [[nodiscard]] bool Set(std::string_view text);
  std::string_view view() const { return std::string_view(chars_.data(), size_); }
  const char* c_str() const { return chars_.data(); }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  bool operator==(std::string_view text) const { return view() == text; }

 private:
  std::array<char, kMaxChars + 1> chars_{};
  uint8_t size_ = 0;
};

// One entry of an area's file list: a file, or a comment block named "-"
// that keeps FILES.BBS lines describing no file verbatim in `lines`.
struct FileRecord {
  RecordName name;
  uint64_t size = 0;        // 0 while the file has not been found
  uint32_t day_number = 0;  // see DayNumber
  uint16_t write_time = 0;  // MS-DOS packed
  uint16_t write_date = 0;  // MS-DOS packed
  uint16_t downloads = 0;
  uint16_t day = 0;
  uint16_t month = 0;
  uint16_t year = 0;  // two digits
  uint8_t flags = 0;
  DescLines lines;
};
using FileRecords = std::list<FileRecord, PoolAllocator<FileRecord>>;

inline constexpr char kCommentBlockName[] = "-";

inline bool IsCommentBlock(const FileRecord& record) { return record.name == kCommentBlockName; }

// Sets the name, or logs under `log_module` and refuses one that does not fit.
[[nodiscard]] bool SetRecordName(FileRecord& record, std::string_view name, int log_module);

// A zeroed record at the end of the list; counts 93 bytes.
FileRecord& AppendRecord(FileRecords& records, MemoryTally& tally);
// A line with room for `length` characters at the end of the list, text
// empty for the caller to fill; counts `length` bytes.
DescLine& AppendLine(DescLines& lines, size_t length, MemoryTally& tally);
// The same, with the text copied in; counts its length.
DescLine& AppendLine(DescLines& lines, std::string_view text, MemoryTally& tally);
// The same with a view of TEXT, which must outlive the line (see LineText).
DescLine& AppendLineView(DescLines& lines, std::string_view text, MemoryTally& tally);

// Removes every empty line from the end of the list; each takes its text
// length + 8 bytes off the tally. Empty lines before the last non-empty one
// stay.
void TrimTrailingEmpty(DescLines& lines, MemoryTally& tally);
// Releasing does not change the tally.
inline void FreeLines(DescLines& lines) { lines.clear(); }
inline void FreeRecords(FileRecords& records) { records.clear(); }
// Releases the record with its lines; returns the record that followed it,
// which is the new head when the head was removed.
FileRecords::iterator RemoveRecord(FileRecords& records, FileRecords::iterator record);

// Every month counts 30 days and every year 360; day numbers are only
// compared with each other.
constexpr uint32_t DayNumber(uint32_t years_since_1900, uint32_t month, uint32_t day) {
  return years_since_1900 * 360 + month * 30 + day;
}
// The day number of a local date with a four-digit year.
uint32_t TodayNumber(int year, int month, int day);

// Fills day, month, year and day_number from write_date.
void DecodeDate(FileRecord& record);

// The age bit of a file dated day_number on the day today_number, with
// RecFresh added when the file is dated today or later.
uint8_t AgeClass(uint32_t day_number, uint32_t today_number);
// Replaces the record's age bit by its class and adds RecFresh when due.
void ApplyAgeClass(FileRecord& record, uint32_t today_number);

// A listed file that was not found: not a comment block, and size, time and
// date all 0.
bool IsOffline(const FileRecord& record);

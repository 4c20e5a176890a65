/*
 * Builds file records and their description lines, keeping the memory tally in step as they are
 * added, and dates and classifies the records. DecodeDate has to run before ApplyAgeClass, which
 * compares the day number it stores with one from TodayNumber.
 */
#include "model/file_record.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "base/log.h"
#include "model/file_record_messages.h"

bool RecordName::Set(std::string_view text) {
  if (text.size() > kMaxChars) return false;
  std::copy(text.begin(), text.end(), chars_.begin());
  // The array has one element more than kMaxChars, so the terminator fits even after 59
  // characters.
  chars_[text.size()] = '\0';
  size_ = static_cast<uint8_t>(text.size());
  return true;
}

bool SetRecordName(FileRecord& record, std::string_view name, int log_module) {
  if (record.name.Set(name)) return true;
  lprintf(log_module, kLevelError, kRecordNameTooLong, std::string(name).c_str());
  return false;
}

FileRecord& AppendRecord(FileRecords& records, MemoryTally& tally) {
  FileRecord& record = records.emplace_back();
  tally.add(kFileRecordTally);
  return record;
}

DescLine& AppendLine(DescLines& lines, size_t length, MemoryTally& tally) {
  DescLine& line = lines.emplace_back();
  // Own gives the line a string of its own, so the caller can fill it without touching viewed
  // bytes.
  line.text.Own().reserve(length);
  tally.add(static_cast<int64_t>(length));
  return line;
}

DescLine& AppendLine(DescLines& lines, std::string_view text, MemoryTally& tally) {
  DescLine& line = lines.emplace_back(DescLine{LineText(text)});
  tally.add(static_cast<int64_t>(text.size()));
  return line;
}

DescLine& AppendLineView(DescLines& lines, std::string_view text, MemoryTally& tally) {
  DescLine& line = lines.emplace_back();
  line.text = LineText::View(text);
  tally.add(static_cast<int64_t>(text.size()));
  return line;
}

std::ostream& operator<<(std::ostream& out, const LineText& text) { return out << text.view(); }

void TrimTrailingEmpty(DescLines& lines, MemoryTally& tally) {
  while (!lines.empty() && lines.back().text.empty()) {
    tally.add(-static_cast<int64_t>(lines.back().text.size() + kDescLineTally));
    lines.pop_back();
  }
}

FileRecords::iterator RemoveRecord(FileRecords& records, FileRecords::iterator record) {
  return records.erase(record);
}

uint32_t TodayNumber(int year, int month, int day) {
  return DayNumber(static_cast<uint32_t>(year - 1900), static_cast<uint32_t>(month),
                   static_cast<uint32_t>(day));
}

// 0x586F unpacks to day 15, month 3 and year 44 after 1980, so y is 124. The record gets year 24
// and day number 124 * 360 + 3 * 30 + 15 = 44745, on the same 1900 base as TodayNumber.
void DecodeDate(FileRecord& record) {
  uint32_t d = record.write_date & 0x1Fu;
  uint32_t m = (record.write_date >> 5) & 0x0Fu;
  uint32_t y = (record.write_date >> 9) + 80u;
  record.day = static_cast<uint16_t>(d);
  record.month = static_cast<uint16_t>(m);
  record.year = static_cast<uint16_t>(y % 100);
  record.day_number = DayNumber(y, m, d);
}

uint8_t AgeClass(uint32_t day_number, uint32_t today_number) {
  // "day_number > today_number - 7" and so on, without letting the
  // subtraction wrap for day numbers below 28: compare the age instead.
  if (day_number >= today_number) return RecWeek1 | RecFresh;
  // Each limit belongs to the older class: an age of 6 is still RecWeek1, 7 is RecWeek2 and 28 is
  // RecOlder.
  uint32_t age = today_number - day_number;
  if (age < 7) return RecWeek1;
  if (age < 14) return RecWeek2;
  if (age < 21) return RecWeek3;
  if (age < 28) return RecWeek4;
  return RecOlder;
}

void ApplyAgeClass(FileRecord& record, uint32_t today_number) {
  // Clearing the old age bits first keeps a record from carrying two classes; RecOffline is
  // outside the mask and survives.
  record.flags = static_cast<uint8_t>((record.flags & ~kRecAgeBits) |
                                      AgeClass(record.day_number, today_number));
}

bool IsOffline(const FileRecord& record) {
  // Comment blocks are ruled out first, as they can have the same zeros. An empty file that has a
  // date is not offline.
  return !IsCommentBlock(record) && record.size == 0 && record.write_time == 0 &&
         record.write_date == 0;
}

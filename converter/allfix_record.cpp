/*
 * Reads fixed-size area records and extracts three texts from each. A caller repeats Next while it
 * returns kRecord and hands the filled record to DecodeAllfixRecord.
 */
#include "converter/allfix_record.h"

namespace {

std::string PascalText(std::span<const uint8_t, kAllfixRecordSize> record, AllfixField field) {
  size_t length = record[field.offset];
  // A length byte of 200 in the 40-byte tag field is cut to 40, which keeps the loop inside the
  // field.
  if (length > field.size) length = field.size;
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = record[field.offset + 1 + i];
    if (byte == 0) break;
    text += static_cast<char>(byte);
  }
  return text;
}

}  // namespace

AllfixArea DecodeAllfixRecord(std::span<const uint8_t, kAllfixRecordSize> record) {
  return {PascalText(record, kAllfixTag), PascalText(record, kAllfixDescription),
          PascalText(record, kAllfixDownload)};
}

RecordRead AllfixReader::Next(AllfixRecord& record) {
  size_t filled = 0;
  // One Read may deliver less than was asked for, so reading continues behind the bytes already
  // there until the record is full.
  while (filled < record.size()) {
    std::span<char> rest(reinterpret_cast<char*>(record.data()) + filled, record.size() - filled);
    std::optional<size_t> got = file_.Read(rest);
    if (!got) return RecordRead::kError;
    if (*got == 0) return RecordRead::kEnd;
    filled += *got;
  }
  return RecordRead::kRecord;
}

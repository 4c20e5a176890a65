/*
 * Builds ALLFIX area records as raw bytes by filling a fixed-size buffer and writing three
 * length-prefixed texts over it.
 */
#include "support/allfix_builder.h"

namespace {

// Length byte at offset, text after it.
void PutPascal(std::string& record, size_t offset, const std::string& text) {
  record[offset] = static_cast<char>(static_cast<uint8_t>(text.size()));
  // Overwrites as many bytes as it inserts, so the record keeps its size and later offsets hold.
  record.replace(offset + 1, text.size(), text);
}

}  // namespace

std::string AllfixRecordBytes(const AllfixAreaFields& area, char filler) {
  std::string record(kAllfixTestRecordSize, filler);
  PutPascal(record, 0, area.tag);
  PutPascal(record, 54, area.description);
  PutPascal(record, 116, area.download);
  return record;
}

std::string AllfixFileBytes(std::initializer_list<AllfixAreaFields> areas) {
  std::string bytes;
  for (const AllfixAreaFields& area : areas) bytes += AllfixRecordBytes(area);
  return bytes;
}

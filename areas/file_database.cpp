#include "areas/file_database.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "areas/database_messages.h"
#include "base/ascii.h"
#include "base/byte_cursor.h"
#include "base/log.h"
#include "base/run_failure.h"
#include "base/safe_file.h"

namespace {

constexpr size_t kFlushAt = 1 << 20;
// How much of a mapped database the parse checks before it lets it go.
constexpr size_t kReleaseEvery = 1 << 20;
// The smallest record entry: its block and a line count of 0.
constexpr size_t kMinRecordEntry = kStoredRecordBlockSize + 4;
constexpr size_t kMinAreaEntry = kStoredAreaBlockSize + 4;

uint32_t Size32(size_t n) { return static_cast<uint32_t>(n); }

void AppendAreaBlock(std::string& out, const FileArea& area, uint32_t record_count) {
  // References are stored as 0; a reader ignores them.
  for (int i = 0; i < 6; ++i) AppendLe32(out, 0);  // fullTag .. access
  AppendLe16(out, area.type_flags);
  AppendLe16(out, area.maint_flags);
  AppendLe32(out, static_cast<uint32_t>(area.listed));
  for (int i = 0; i < 5; ++i) AppendLe32(out, 0);  // dirEntries .. children
  AppendLe32(out, area.dir_signature);
  AppendLe32(out, area.list_size);
  AppendLe16(out, area.list_date);
  AppendLe16(out, area.list_time);
  AppendLe32(out, record_count);
  // The byte counts are kept modulo 2^32, as a 32-bit sum of them would be.
  AppendLe32(out, static_cast<uint32_t>(area.stat_bytes));
  AppendLe32(out, area.stat_new_files);
  AppendLe32(out, static_cast<uint32_t>(area.stat_new_bytes));
  AppendLe32(out, area.stat_offline);
}

// Built in one block and appended at once: a million records make the
// byte-by-byte appends show.
void AppendRecordEntry(std::string& out, const FileRecord& record) {
  // Zeroed: the name's padding and the references (lines, prev, next).
  char block[kStoredRecordBlockSize + 4] = {};
  std::string_view name = record.name.view();
  std::memcpy(block, name.data(), std::min(name.size(), kStoredNameField - 1));
  PutLe32(block + 60, StoredSize32(record.size));
  PutLe32(block + 64, record.day_number);
  PutLe16(block + 68, record.write_time);
  PutLe16(block + 70, record.write_date);
  PutLe16(block + 72, record.downloads);
  PutLe16(block + 74, record.day);
  PutLe16(block + 76, record.month);
  PutLe16(block + 78, record.year);
  block[80] = static_cast<char>(record.flags);
  PutLe32(block + kStoredRecordBlockSize, Size32(record.lines.size()));
  out.append(block, sizeof block);
  for (const DescLine& line : record.lines) {
    char length[4];
    PutLe32(length, Size32(line.text.size()));
    out.append(length, sizeof length);
    out.append(line.text);
  }
}

// Where the three references of a record block start.
constexpr size_t kRecordReferencesAt = 81;

bool AllZero(std::string_view bytes) {
  for (char c : bytes) {
    if (c != 0) return false;
  }
  return true;
}

// Entries ParseFileDatabase has checked, so every field is there.
FileRecords DecodeRecordEntries(std::string_view bytes, uint32_t count) {
  // The parse counted these records already.
  MemoryTally uncounted;
  FileRecords records;
  ByteCursor in(bytes);
  for (uint32_t r = 0; r < count; ++r) {
    std::string_view rb = *in.Take(kStoredRecordBlockSize);
    const uint32_t line_count = *in.Le32();
    std::string_view name_field = rb.substr(0, kStoredNameField);
    FileRecord& record = AppendRecord(records, uncounted);
    // The terminator inside the 60 bytes keeps the name within 59.
    (void)record.name.Set(name_field.substr(0, name_field.find('\0')));
    record.size = Le32(rb, 60);
    record.day_number = Le32(rb, 64);
    record.write_time = Le16(rb, 68);
    record.write_date = Le16(rb, 70);
    record.downloads = Le16(rb, 72);
    record.day = Le16(rb, 74);
    record.month = Le16(rb, 76);
    record.year = Le16(rb, 78);
    record.flags = static_cast<uint8_t>(rb[80]);
    for (uint32_t k = 0; k < line_count; ++k) {
      const uint32_t length = *in.Le32();
      AppendLine(record.lines, *in.Take(length), uncounted);
    }
  }
  return records;
}

// Checks and counts the RECORD_COUNT record entries at IN, and clears
// VERBATIM when one is not as our writer makes it.
FileDatabaseDamage CheckRecordEntries(ByteCursor& in, uint32_t record_count, MemoryTally& counted,
                                      bool& verbatim) {
  for (uint32_t r = 0; r < record_count; ++r) {
    std::optional<std::string_view> rb = in.Take(kStoredRecordBlockSize);
    std::optional<uint32_t> line_count = in.Le32();
    if (!rb || !line_count || *line_count > in.left() / 4) {
      return FileDatabaseDamage::kTruncated;
    }
    std::string_view name_field = rb->substr(0, kStoredNameField);
    size_t name_end = name_field.find('\0');
    if (name_end == std::string_view::npos) return FileDatabaseDamage::kBadName;
    // Our writer zeroes the name's padding and the references.
    if (verbatim &&
        (!AllZero(name_field.substr(name_end)) || !AllZero(rb->substr(kRecordReferencesAt)))) {
      verbatim = false;
    }
    counted.add(kFileRecordTally);
    for (uint32_t k = 0; k < *line_count; ++k) {
      std::optional<uint32_t> length = in.Le32();
      if (!length) return FileDatabaseDamage::kTruncated;
      if (!in.Take(*length)) return FileDatabaseDamage::kTruncated;
      counted.add(*length);
    }
  }
  return FileDatabaseDamage::kNone;
}

// RANGE, a piece of FILE's bytes, has been used; so, in a run that goes
// through the areas in their stored order, has everything before it. All of
// that goes, not RANGE alone: a fault maps a whole large folio of the page
// cache, pages given back before included.
void Release(const WholeFile* file, std::string_view range) {
  if (file && !range.empty()) {
    file->ReleaseBefore(static_cast<size_t>(range.data() + range.size() - file->bytes().data()));
  }
}

// Reads the area entry at IN (its block, its path, its records) onto STORED.
// BYTES is the whole file, which the entry's records stay a view of.
FileDatabaseDamage ParseStoredArea(ByteCursor& in, std::string_view bytes, MemoryTally& counted,
                                   StoredAreas& stored) {
  std::optional<std::string_view> block = in.Take(kStoredAreaBlockSize);
  std::optional<uint32_t> path_length = in.Le32();
  if (!block || !path_length) return FileDatabaseDamage::kTruncated;
  std::optional<std::string_view> path = in.Take(*path_length);
  if (!path) return FileDatabaseDamage::kTruncated;
  StoredArea& area = stored.emplace_back();
  area.download_path.assign(*path);
  area.type_flags = Le16(*block, 24);
  area.maint_flags = Le16(*block, 26);
  area.dir_signature = Le32(*block, 52);
  area.list_size = Le32(*block, 56);
  area.list_date = Le16(*block, 60);
  area.list_time = Le16(*block, 62);
  const uint32_t record_count = Le32(*block, 64);
  if (record_count > in.left() / kMinRecordEntry) return FileDatabaseDamage::kTruncated;

  // Only checked and counted: a hit's records are decoded when needed.
  const size_t records_start = in.pos();
  bool verbatim = true;
  const FileDatabaseDamage why = CheckRecordEntries(in, record_count, counted, verbatim);
  if (why != FileDatabaseDamage::kNone) return why;
  area.record_bytes = bytes.substr(records_start, in.pos() - records_start);
  area.record_count = record_count;
  area.verbatim = verbatim;
  return FileDatabaseDamage::kNone;
}

}  // namespace

bool WriteFileDatabase(Platform& platform, std::string_view path,
                       const std::vector<FileArea*>& areas) {
  SafeFile file(platform, path);
  // A board whose areas were all hits gives the same bytes again.
  bool ok = file.OpenUnlessUnchanged();
  std::string buffer;
  buffer.reserve(kFlushAt + 65536);
  // Hands a full buffer to the file; false once a write failed.
  auto flush_full = [&] {
    if (ok && buffer.size() >= kFlushAt) {
      ok = file.Write(buffer);
      buffer.clear();
    }
    return ok;
  };
  // Stored bytes are released a megabyte at a time, through the last area
  // copied: one call per area would be a thousand on a large board.
  const FileArea* last_copied = nullptr;
  size_t unreleased = 0;
  AppendLe32(buffer, Size32(areas.size()));
  for (size_t a = 0; ok && a < areas.size(); ++a) {
    const FileArea& area = *areas[a];
    const uint32_t count = area.records_stored ? area.stored_record_count
                                               : Size32(area.records.size());
    AppendAreaBlock(buffer, area, count);
    AppendLe32(buffer, Size32(area.download_path.size()));
    buffer.append(area.download_path);
    if (area.records_stored) {
      buffer.append(area.stored_records);
      last_copied = &area;
      unreleased += area.stored_records.size();
      if (unreleased >= kReleaseEvery) {
        Release(area.stored_file, area.stored_records);
        unreleased = 0;
      }
    } else {
      for (const FileRecord& record : area.records) {
        AppendRecordEntry(buffer, record);
        if (!flush_full()) break;
      }
    }
    flush_full();
  }
  if (last_copied && unreleased > 0) Release(last_copied->stored_file, last_copied->stored_records);
  if (ok) ok = file.Write(buffer);
  if (ok) ok = file.Commit();
  if (!ok) {
    lprintf(kModKorvex, kLevelError, kFileDatabaseWriteFailed, std::string(path).c_str(),
            file.error().c_str());
    NoteWriteFailure(file);
  }
  return ok;
}

std::optional<StoredAreas> ParseFileDatabase(std::string_view bytes, MemoryTally& tally,
                                             FileDatabaseDamage* damage, const WholeFile* file) {
  auto fail = [damage](FileDatabaseDamage why) -> std::optional<StoredAreas> {
    if (damage) *damage = why;
    return std::nullopt;
  };
  if (damage) *damage = FileDatabaseDamage::kNone;
  // Counted here and handed over only when the whole file is good.
  MemoryTally counted;
  StoredAreas stored;
  ByteCursor in(bytes);
  std::optional<uint32_t> area_count = in.Le32();
  if (!area_count || *area_count > in.left() / kMinAreaEntry) {
    return fail(FileDatabaseDamage::kTruncated);
  }
  stored.reserve(*area_count);
  size_t released = 0;
  for (uint32_t a = 0; a < *area_count; ++a) {
    const FileDatabaseDamage why = ParseStoredArea(in, bytes, counted, stored);
    if (why != FileDatabaseDamage::kNone) {
      Release(file, bytes);
      return fail(why);
    }
    stored.back().file = file;
    if (in.pos() - released >= kReleaseEvery) {
      Release(file, bytes.substr(0, in.pos()));
      released = in.pos();
    }
  }
  Release(file, bytes);
  if (in.left() != 0) return fail(FileDatabaseDamage::kTrailing);
  tally.add(counted.get());
  return stored;
}

FileRecords DecodeStoredRecords(const StoredArea& stored) {
  return DecodeRecordEntries(stored.record_bytes, stored.record_count);
}

void TakeStoredRecords(FileArea& area, StoredArea& stored) {
  FreeRecords(area.records);
  if (stored.verbatim) {
    area.stored_records = stored.record_bytes;
    area.stored_file = stored.file;
    area.stored_record_count = stored.record_count;
    area.records_stored = true;
  } else {
    area.records = DecodeStoredRecords(stored);
    Release(stored.file, stored.record_bytes);
  }
  stored.record_bytes = {};
  stored.record_count = 0;
  stored.verbatim = true;
}

void DecodeKeptRecords(FileArea& area) {
  if (!area.records_stored) return;
  area.records = DecodeRecordEntries(area.stored_records, area.stored_record_count);
  Release(area.stored_file, area.stored_records);
  area.stored_records = {};
  area.stored_file = nullptr;
  area.stored_record_count = 0;
  area.records_stored = false;
}

FileDatabase LoadFileDatabase(Platform& platform, std::string_view path, MemoryTally& tally) {
  const std::string name(path);
  std::unique_ptr<WholeFile> bytes = platform.OpenWholeFile(path);
  if (!bytes) {
    if (platform.FileExists(path)) {
      lprintf(kModKorvex, kLevelWarning, kFileDatabaseDamaged, name.c_str(),
              kFileDatabaseUnreadable);
    }
    return {};
  }
  FileDatabaseDamage damage = FileDatabaseDamage::kNone;
  std::optional<StoredAreas> stored =
      ParseFileDatabase(bytes->bytes(), tally, &damage, bytes.get());
  if (!stored) {
    const char* why = damage == FileDatabaseDamage::kBadName    ? kFileDatabaseBadName
                      : damage == FileDatabaseDamage::kTrailing ? kFileDatabaseTrailing
                                                                : kFileDatabaseTruncated;
    lprintf(kModKorvex, kLevelWarning, kFileDatabaseDamaged, name.c_str(), why);
    return {};
  }
  return FileDatabase{std::move(bytes), std::move(*stored)};
}

StoredArea* FindStoredArea(StoredAreas& stored, std::string_view download_path) {
  for (StoredArea& area : stored) {
    if (EqualsIgnoringCase(area.download_path, download_path)) return &area;
  }
  return nullptr;
}

const StoredArea* FindStoredArea(const StoredAreas& stored, std::string_view download_path) {
  return FindStoredArea(const_cast<StoredAreas&>(stored), download_path);
}

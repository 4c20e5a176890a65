#pragma once
// The file database named by LST.FILEBASE: every area with its records, kept
// between FILELIST runs so that an unchanged area need not be analysed again.
//
// Format notes (numbers little-endian, u32 unless said):
//   A, the number of areas; then per area:
//     the 84-byte area block: six references (4 each, meaningless), u16
//     typeFlags, u16 maintFlags, listed, five references, dirSignature,
//     listSize, u16 listDate, u16 listTime, statFiles (= R, the records that
//     follow), statBytes, statNewFiles, statNewBytes, statOffline;
//     L and the L characters of downloadPath;
//     R records: the 93-byte record block (name in 60 bytes, NUL-terminated;
//     size, dayNumber, u16 writeTime, writeDate, downloads, day, month, year,
//     u8 flags, three references), K, and K lines as length n + n characters.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory_tally.h"
#include "base/platform.h"
#include "model/file_area.h"
#include "model/file_record.h"

inline constexpr size_t kStoredAreaBlockSize = 84;
inline constexpr size_t kStoredRecordBlockSize = 93;
inline constexpr size_t kStoredNameField = 60;

// One area as the database holds it.
struct StoredArea {
  std::string download_path;
  uint32_t dir_signature = 0;
  uint32_t list_size = 0;
  uint16_t list_date = 0;
  uint16_t list_time = 0;
  uint16_t type_flags = 0;
  uint16_t maint_flags = 0;
  // The record entries, undecoded: `record_count` of them, checked whole.
  // They point into the bytes the area was parsed from, those of `file`
  // when the parse was given one.
  std::string_view record_bytes;
  const WholeFile* file = nullptr;
  uint32_t record_count = 0;
  // True when writing the decoded records gives record_bytes again.
  bool verbatim = false;
};
using StoredAreas = std::vector<StoredArea>;

// A loaded database: the stored areas and the bytes they point into.
struct FileDatabase {
  std::unique_ptr<WholeFile> file;
  StoredAreas areas;
};

// The records of a stored area. Releasing them does not change the tally,
// which counted them when the database was parsed.
FileRecords DecodeStoredRecords(const StoredArea& stored);

// Moves a hit's records to the area; the stored area keeps none. Records our
// writer would give back byte for byte stay encoded, and the writer copies
// them as they are; the stored bytes must outlive the area's use of them.
void TakeStoredRecords(FileArea& area, StoredArea& stored);
// Decodes records an area holds still encoded into area.records; nothing
// when it holds none.
void DecodeKeptRecords(FileArea& area);

// Writes every area of the table with all its records, safely (temporary
// file, rename). Logs why it failed.
[[nodiscard]] bool WriteFileDatabase(Platform& platform, std::string_view path,
                                     const std::vector<FileArea*>& areas);

enum class FileDatabaseDamage { kNone, kTruncated, kBadName, kTrailing };

// Checks a whole database; the stored areas point into `bytes`. On damage
// yields nullopt, sets *damage, and leaves the tally as it was; otherwise
// adds 93 per record and each line's length, as AppendRecord and AppendLine
// count them when the records are decoded. With FILE, whose bytes these are,
// the parse releases what it has checked as it goes, and each use of a
// stored area's records releases them again, so that a large database is
// never in memory whole.
[[nodiscard]] std::optional<StoredAreas> ParseFileDatabase(
    std::string_view bytes, MemoryTally& tally, FileDatabaseDamage* damage = nullptr,
    const WholeFile* file = nullptr);

// A missing file gives no stored areas, silently; an unreadable or damaged
// one gives none with a warning, so that every area is analysed.
[[nodiscard]] FileDatabase LoadFileDatabase(Platform& platform, std::string_view path,
                                            MemoryTally& tally);

// The first stored area whose download path equals the given one, ignoring
// ASCII letter case; nullptr when there is none.
StoredArea* FindStoredArea(StoredAreas& stored, std::string_view download_path);
const StoredArea* FindStoredArea(const StoredAreas& stored, std::string_view download_path);

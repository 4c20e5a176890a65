#pragma once
// The backup database "backup.bbs": every area's FILES.BBS as it was before
// a FILELIST run changed anything, and RESTORE, which puts them back.
//
// Format notes (numbers are unsigned 32-bit little-endian):
//   0   4          "KB!K"
//   4   4          N, the number of areas
//   8   254 x N    entries: 250 bytes of listPath, NUL-terminated and
//                  zero-padded, then the image size (0: no image)
//   ..  sum sizes  the images, in entry order

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"

inline constexpr char kBackupDatabaseName[] = "backup.bbs";
inline constexpr size_t kBackupHeaderSize = 8;
inline constexpr size_t kBackupEntrySize = 254;
inline constexpr size_t kBackupPathField = 250;
inline constexpr size_t kBackupPathMax = kBackupPathField - 1;

// One area's saved list: its listPath and the bytes of its FILES.BBS (empty
// when the file could not be read).
struct BackupImage {
  std::string_view list_path;
  std::string_view bytes;
};

// Writes the database safely (temporary file, rename). Refuses, and writes
// nothing, when a path is longer than 249 characters. Logs why it failed.
// A database that holds these bytes already is left as it was; otherwise
// the one it replaces is kept as PATH.1 and the GENERATIONS earlier ones
// move up (PATH.1 to PATH.2 and so on; PATH.GENERATIONS goes). With 0 only
// PATH is kept.
[[nodiscard]] bool WriteBackupDatabase(Platform& platform, std::string_view path,
                                       std::span<const BackupImage> images,
                                       unsigned generations = 0);

// PATH.N, the name of an earlier generation.
std::string BackupGenerationName(std::string_view path, unsigned generation);

enum class BackupDamage {
  kNone,
  kShortHeader,
  kBadMagic,
  kShortEntries,
  kUnterminatedPath,
  kSizeMismatch,
};

struct BackupEntryView {
  std::string list_path;
  std::string_view bytes;  // points into the parsed buffer
};

struct ParsedBackup {
  BackupDamage damage = BackupDamage::kNone;
  std::vector<BackupEntryView> entries;  // empty unless damage is kNone
};

// Checks the whole file: header, every entry, and that the image sizes add up
// to exactly the bytes after the entries.
[[nodiscard]] ParsedBackup ParseBackupDatabase(std::string_view bytes);

// The reason logged for a damage.
const char* BackupDamageText(BackupDamage damage);

enum class RestoreResult {
  kRestored,
  kListNotWritten,  // one list or more; the others were restored
  kUnusable,        // the database could not be read or is damaged
};

// RESTORE: checks the whole database first and restores nothing from a
// damaged one; then rewrites every saved FILES.BBS safely, skipping entries
// of size 0. A list that cannot be written is logged and noted as a failure
// of the run, and the others are still restored.
[[nodiscard]] RestoreResult RestoreBackup(Platform& platform, std::string_view path);

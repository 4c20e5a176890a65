// Feeds bytes to RESTORE as a backup database, writing into an in-memory
// platform: a damaged file must restore nothing, a good one every image.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "areas/backup_database.h"
#include "support/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  ParsedBackup parsed = ParseBackupDatabase(bytes);

  FakePlatform platform;
  platform.AddFile("backup.bbs", bytes);
  bool restored = RestoreBackup(platform, "backup.bbs") != RestoreResult::kUnusable;
  if (restored != (parsed.damage == BackupDamage::kNone)) std::abort();
  if (!restored) {
    if (platform.files().size() != 1) std::abort();
    return 0;
  }
  size_t images = 0;
  for (const BackupEntryView& entry : parsed.entries) {
    if (entry.list_path.size() > kBackupPathMax) std::abort();
    images += entry.bytes.size();
  }
  if (kBackupHeaderSize + kBackupEntrySize * parsed.entries.size() + images != size) std::abort();
  // A single image must come back byte for byte.
  if (parsed.entries.size() == 1) {
    const BackupEntryView& entry = parsed.entries[0];
    if (!entry.bytes.empty() && FakePlatform::Normalise(entry.list_path) != "" &&
        FakePlatform::Key(entry.list_path) != FakePlatform::Key("backup.bbs")) {
      std::optional<std::string> content = platform.Content(entry.list_path);
      if (!content || *content != entry.bytes) std::abort();
    }
  }
  return 0;
}

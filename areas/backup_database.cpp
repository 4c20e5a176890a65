#include "areas/backup_database.h"

#include <string>

#include "areas/database_messages.h"
#include "base/byte_cursor.h"
#include "base/log.h"
#include "base/run_failure.h"
#include "base/safe_file.h"

namespace {

constexpr std::string_view kMagic = "KB!K";

// Writes the file through a temporary one; logs the reason on failure.
bool WriteReplacing(Platform& platform, std::string_view path,
                    std::span<const std::string_view> pieces, std::string& why) {
  uint64_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  SafeFile file(platform, path);
  // An unchanged board gives the same backup again.
  bool ok = file.OpenUnlessUnchanged(size);
  for (size_t i = 0; ok && i < pieces.size(); ++i) ok = file.Write(pieces[i]);
  if (ok) ok = file.Commit();
  if (!ok) {
    why = file.error();
    NoteWriteFailure(file);
  }
  return ok;
}

}  // namespace

bool WriteBackupDatabase(Platform& platform, std::string_view path,
                         std::span<const BackupImage> images) {
  for (const BackupImage& image : images) {
    if (image.list_path.size() > kBackupPathMax) {
      lprintf(kModKorvex, kLevelError, kBackupPathTooLong, image.list_path.size(),
              std::string(image.list_path).c_str());
      NoteFailure(platform, FailedAction::kWrite, path, kBackupPathTooLongCause);
      return false;
    }
  }
  std::string head;
  head.reserve(kBackupHeaderSize + kBackupEntrySize * images.size());
  head.append(kMagic);
  AppendLe32(head, static_cast<uint32_t>(images.size()));
  for (const BackupImage& image : images) {
    std::string field(image.list_path);
    field.resize(kBackupPathField, '\0');
    head.append(field);
    AppendLe32(head, static_cast<uint32_t>(image.bytes.size()));
  }
  std::vector<std::string_view> pieces;
  pieces.reserve(images.size() + 1);
  pieces.push_back(head);
  for (const BackupImage& image : images) pieces.push_back(image.bytes);

  std::string why;
  if (!WriteReplacing(platform, path, pieces, why)) {
    lprintf(kModKorvex, kLevelError, kBackupWriteFailed, std::string(path).c_str(), why.c_str());
    return false;
  }
  return true;
}

ParsedBackup ParseBackupDatabase(std::string_view bytes) {
  ParsedBackup parsed;
  auto damaged = [&parsed](BackupDamage damage) {
    parsed.damage = damage;
    parsed.entries.clear();
    return parsed;
  };
  ByteCursor in(bytes);
  std::optional<std::string_view> magic = in.Take(kMagic.size());
  std::optional<uint32_t> count = in.Le32();
  if (!magic || !count) {
    return damaged(magic && *magic != kMagic ? BackupDamage::kBadMagic
                                             : BackupDamage::kShortHeader);
  }
  if (*magic != kMagic) return damaged(BackupDamage::kBadMagic);
  if (*count > in.left() / kBackupEntrySize) return damaged(BackupDamage::kShortEntries);

  std::vector<uint32_t> sizes;
  sizes.reserve(*count);
  parsed.entries.reserve(*count);
  uint64_t total = 0;
  for (uint32_t i = 0; i < *count; ++i) {
    std::string_view field = *in.Take(kBackupPathField);
    size_t end = field.find('\0');
    if (end == std::string_view::npos) return damaged(BackupDamage::kUnterminatedPath);
    uint32_t size = *in.Le32();
    total += size;
    sizes.push_back(size);
    parsed.entries.push_back({std::string(field.substr(0, end)), {}});
  }
  if (total != in.left()) return damaged(BackupDamage::kSizeMismatch);
  for (uint32_t i = 0; i < *count; ++i) parsed.entries[i].bytes = *in.Take(sizes[i]);
  return parsed;
}

const char* BackupDamageText(BackupDamage damage) {
  switch (damage) {
    case BackupDamage::kNone: return "";
    case BackupDamage::kShortHeader: return kBackupShortHeader;
    case BackupDamage::kBadMagic: return kBackupBadMagic;
    case BackupDamage::kShortEntries: return kBackupShortEntries;
    case BackupDamage::kUnterminatedPath: return kBackupUnterminatedPath;
    case BackupDamage::kSizeMismatch: return kBackupSizeMismatch;
  }
  return "";
}

RestoreResult RestoreBackup(Platform& platform, std::string_view path) {
  const std::string name(path);
  std::optional<std::string> bytes = ReadWholeFile(platform, path);
  if (!bytes) {
    NoteFileFailure(platform, FailedAction::kRead, path);
    lprintf(kModKorvex, kLevelMajor, kBackupUnreadable, name.c_str());
    return RestoreResult::kUnusable;
  }
  ParsedBackup parsed = ParseBackupDatabase(*bytes);
  if (parsed.damage != BackupDamage::kNone) {
    NoteFailure(platform, FailedAction::kUse, path, BackupDamageText(parsed.damage));
    lprintf(kModKorvex, kLevelMajor, kBackupDamaged, name.c_str(), BackupDamageText(parsed.damage));
    return RestoreResult::kUnusable;
  }
  RestoreResult result = RestoreResult::kRestored;
  for (const BackupEntryView& entry : parsed.entries) {
    if (platform.InterruptSignal() != 0) break;
    // Size 0: the list could not be read when the backup was made; an
    // existing file is neither emptied nor a missing one created.
    if (entry.bytes.empty()) continue;
    lprintf(kModKorvex, kLevelDetail, kBackupWriting, entry.list_path.c_str());
    SafeFile file(platform, entry.list_path);
    if (!file.Open()) {
      NoteWriteFailure(file);
      lprintf(kModKorvex, kLevelError, kBackupErrorOpening);
      result = RestoreResult::kListNotWritten;
      continue;
    }
    if (!file.Write(entry.bytes) || !file.Commit()) {
      NoteWriteFailure(file);
      lprintf(kModKorvex, kLevelError, kBackupErrorWriting, file.error().c_str());
      result = RestoreResult::kListNotWritten;
    }
  }
  return result;
}

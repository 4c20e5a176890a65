#include "areas/backup_database.h"

#include <string>

#include "areas/database_messages.h"
#include "base/byte_cursor.h"
#include "base/log.h"
#include "base/run_failure.h"
#include "base/safe_file.h"

namespace {

constexpr std::string_view kMagic = "KB!K";

// Whether PATH holds exactly the bytes of PIECES, SIZE in all.
bool HoldsAlready(Platform& platform, std::string_view path,
                  std::span<const std::string_view> pieces, uint64_t size) {
  std::optional<uint64_t> old_size = platform.FileSize(path);
  if (!old_size || *old_size != size) return false;
  // Compared a chunk at a time: the old copy of every list need not be in
  // memory beside the new.
  return FileHolds(platform, path, pieces);
}

// Moves every earlier generation up one and keeps PATH as PATH.1, oldest
// first, each by one rename, so that a kill between two steps leaves every
// generation whole. PATH.1 is a link, not a rename: PATH stays in place
// until the new database is renamed over it. A step that fails stops the
// rest; logs and notes it.
bool KeepGenerations(Platform& platform, std::string_view path, unsigned generations) {
  if (generations == 0) return true;
  std::string oldest = BackupGenerationName(path, generations);
  if (platform.FileExists(oldest) && !platform.RemoveFile(oldest)) {
    std::string why = platform.LastErrorText();
    lprintf(kModKorvex, kLevelError, kBackupRemoveOldestFailed, oldest.c_str(), why.c_str());
    NoteFailure(platform, FailedAction::kWrite, oldest, why);
    return false;
  }
  for (unsigned generation = generations; generation > 0; --generation) {
    std::string from = generation == 1 ? std::string(path)
                                       : BackupGenerationName(path, generation - 1);
    std::string to = BackupGenerationName(path, generation);
    if (!platform.FileExists(from)) continue;
    bool kept = generation == 1 ? platform.LinkOrCopy(from, to) : platform.RenameFile(from, to);
    if (!kept) {
      std::string why = platform.LastErrorText();
      lprintf(kModKorvex, kLevelError, kBackupKeepFailed, from.c_str(), to.c_str(), why.c_str());
      NoteFailure(platform, FailedAction::kWrite, to, why);
      return false;
    }
  }
  return true;
}

}  // namespace

bool WriteBackupDatabase(Platform& platform, std::string_view path,
                         std::span<const BackupImage> images, unsigned generations) {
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

  uint64_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  // An unchanged board gives the same backup again, and no new generation.
  if (HoldsAlready(platform, path, pieces, size)) return true;
  SafeFile file(platform, path);
  bool ok = file.Open();
  for (size_t i = 0; ok && i < pieces.size(); ++i) ok = file.Write(pieces[i]);
  // Synced before any generation moves: a full disk leaves them all as they were.
  if (ok) ok = file.Output()->Sync();
  // Once a signal came, Commit puts nothing in place; nothing need move.
  if (ok && platform.InterruptSignal() == 0 && !KeepGenerations(platform, path, generations)) {
    return false;
  }
  if (ok) ok = file.Commit();
  if (!ok) {
    NoteWriteFailure(file);
    lprintf(kModKorvex, kLevelError, kBackupWriteFailed, std::string(path).c_str(),
            file.error().c_str());
    return false;
  }
  return true;
}

std::string BackupGenerationName(std::string_view path, unsigned generation) {
  return std::string(path) + "." + std::to_string(generation);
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

#pragma once
// A file rewritten in place without a moment of damage: the new content goes
// into a temporary file beside the target, every write, the flush, the fsync
// and the close are checked, the old target is kept under a backup name when
// one is asked for, and only then is the temporary renamed over the target.
// Until Commit succeeds the old file stays as it was; on every failure, and
// when the object goes without a Commit, the temporary file is removed. Once
// a signal asked the run to stop, Commit puts nothing in place.
//
// Opened with OpenUnlessUnchanged, the writes are first compared with the
// target; the temporary file is made only at the first byte that differs, so
// that rewriting a file with what it already holds costs a read instead of a
// synced write, and leaves the target (and its time stamp) as it was.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/platform.h"

class SafeFile {
 public:
  // The step that failed.
  enum class Failure { kNone, kCreate, kWrite, kRename, kInterrupted };

  // TEMPORARY is the name the new content is written under, beside TARGET
  // so that the rename stays on one file system; by default TARGET.tmp.
  SafeFile(Platform& platform, std::string_view target, std::string_view temporary);
  SafeFile(Platform& platform, std::string_view target);
  // Removes the temporary file unless Commit put it in place.
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Before Commit: the old target, when there is one, is linked (or copied)
  // to BACKUP just before the rename. A backup that fails does not stop it.
  void KeepBackupAs(std::string_view backup) { backup_ = backup; }

  // Creates the temporary file new, after removing whatever had its name (a
  // leftover of an earlier run, or a link planted there, which is never
  // followed); false when it cannot be created so.
  [[nodiscard]] bool Open();
  // Takes FILE, which the caller made under the temporary name in a way of
  // its own; false when it is null.
  [[nodiscard]] bool Open(std::unique_ptr<OutputFile> file);
  // Like Open, but the target is left alone when the content written turns
  // out to be what it holds. NEW_SIZE, when known, is the size of that
  // content: a target of another size is replaced without comparing.
  [[nodiscard]] bool OpenUnlessUnchanged(std::optional<uint64_t> new_size = std::nullopt);
  [[nodiscard]] bool Write(std::string_view bytes);
  // An OutputFile whose writes are this file's Write, for a writer that
  // owns its file (TextWriter). Its Close does nothing: Commit closes.
  std::unique_ptr<OutputFile> Output();
  // Syncs, closes, keeps the backup and renames into place; with nothing
  // changed, only closes the target. False once any step failed.
  [[nodiscard]] bool Commit();
  // After a successful Commit: whether the target was left as it was.
  bool unchanged() const { return unchanged_; }
  // After Commit: whether the backup asked for could not be made.
  bool backup_failed() const { return backup_failed_; }

  Failure failure() const { return failure_; }
  // What the system said about a failed write ("File too large"), empty
  // when it said nothing.
  const std::string& reason() const { return reason_; }
  // Why the first failed step failed, for the log: the system's reason, or
  // a text naming the step.
  std::string error() const;
  // The same, with the system's reason for a failed create or rename too
  // ("Permission denied").
  std::string cause() const;
  const std::string& target_path() const { return target_; }
  Platform& platform() const { return platform_; }
  const std::string& temporary_path() const { return temporary_; }

 private:
  class Forward;

  // Keeps the first failure and discards the temporary file.
  void Fail(Failure failure, std::string_view reason = {});
  // Closes and removes the temporary file.
  void Discard();
  // The first difference: makes the temporary file and copies into it the
  // MATCHED bytes of the target that were equal so far.
  [[nodiscard]] bool Diverge();

  Platform& platform_;
  std::string target_;
  std::string temporary_;
  std::string backup_;
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<InputFile> old_;  // while comparing with the target
  uint64_t matched_ = 0;
  std::string compare_;
  bool unchanged_ = false;
  bool backup_failed_ = false;
  bool committed_ = false;
  bool made_ = false;  // the temporary file was asked for and not yet removed
  Failure failure_ = Failure::kNone;
  std::string reason_;
  std::string system_reason_;  // of any failed step, when the system gave one
};

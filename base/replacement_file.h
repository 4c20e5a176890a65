#pragma once
// A file rewritten in place without a moment of damage: the new content goes
// into a temporary file beside the target, every write, the fsync and the
// close are checked, and only then is it renamed over the target. Until
// Commit succeeds the old file stays as it was.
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

class ReplacementFile {
 public:
  ReplacementFile(Platform& platform, std::string_view target);
  // Removes the temporary file unless Commit put it in place.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Creates the temporary file; false when it cannot be created.
  [[nodiscard]] bool Open();
  // Like Open, but the target is left alone when the content written turns
  // out to be what it holds. NEW_SIZE, when known, is the size of that
  // content: a target of another size is replaced without comparing.
  [[nodiscard]] bool OpenUnlessUnchanged(std::optional<uint64_t> new_size = std::nullopt);
  [[nodiscard]] bool Write(std::string_view bytes);
  // Syncs, closes and renames into place; with nothing changed, only
  // closes the target.
  [[nodiscard]] bool Commit();
  // After a successful Commit: whether the target was left as it was.
  bool unchanged() const { return unchanged_; }

  // Why the first failed step failed, for the log.
  const std::string& error() const { return error_; }
  const std::string& temporary_path() const { return temporary_; }

 private:
  void Fail(std::string_view why);
  // The first difference: makes the temporary file and copies into it the
  // MATCHED bytes of the target that were equal so far.
  [[nodiscard]] bool Diverge();

  Platform& platform_;
  std::string target_;
  std::string temporary_;
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<InputFile> old_;  // while comparing with the target
  uint64_t matched_ = 0;
  std::string compare_;
  bool unchanged_ = false;
  bool failed_ = false;
  bool committed_ = false;
  std::string error_;
};

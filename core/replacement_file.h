#pragma once
// A file rewritten in place without a moment of damage: the new content goes
// into a temporary file beside the target, every write, the fsync and the
// close are checked, and only then is it renamed over the target. Until
// Commit succeeds the old file stays as it was.

#include <memory>
#include <string>
#include <string_view>

#include "core/platform.h"

class ReplacementFile {
 public:
  ReplacementFile(Platform& platform, std::string_view target);
  // Removes the temporary file unless Commit put it in place.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Creates the temporary file; false when it cannot be created.
  [[nodiscard]] bool Open();
  [[nodiscard]] bool Write(std::string_view bytes);
  // Syncs, closes and renames into place.
  [[nodiscard]] bool Commit();

  // Why the first failed step failed, for the log.
  const std::string& error() const { return error_; }
  const std::string& temporary_path() const { return temporary_; }

 private:
  void Fail(std::string_view why);

  Platform& platform_;
  std::string target_;
  std::string temporary_;
  std::unique_ptr<OutputFile> file_;
  bool failed_ = false;
  bool committed_ = false;
  std::string error_;
};

#pragma once
// A file list written beside its final name and renamed into place only
// when every byte of it reached the disk: a caller downloading the list sees
// the old one or the new one, never half of one.

#include <memory>
#include <string>
#include <string_view>

#include "base/platform.h"
#include "base/text_file.h"

class ListFile {
 public:
  ListFile(Platform& platform, std::string_view path);
  // Removes the temporary file unless Commit put it in place.
  ~ListFile();
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;

  // Creates the temporary file; logs why it failed.
  [[nodiscard]] bool Open();
  // Valid between a successful Open and Commit.
  TextWriter& writer() { return *writer_; }
  // Flushes, syncs, closes and renames over the list. WRITES_OK says whether
  // every write succeeded. On any failure logs why, removes the temporary
  // file and leaves the old list as it was.
  [[nodiscard]] bool Commit(bool writes_ok);

  const std::string& temp_path() const { return temp_path_; }

 private:
  void Discard();

  Platform& platform_;
  std::string path_;
  std::string temp_path_;
  std::unique_ptr<TextWriter> writer_;
  bool created_ = false;
  bool committed_ = false;
};

#pragma once
// The ZIP reader writes a description file into the work directory and the
// description reader reads it back and deletes it. Over thousands of
// archives the file's creation and deletion cost more than the walk, so the
// one file written through this file system is kept in memory; every
// other call goes to the real one.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"

class MemoryWorkFile : public FileSystem {
 public:
  explicit MemoryWorkFile(FileSystem& real) : real_(real) {}

  // Whether a file was written and not yet removed.
  bool holds_file() const { return path_.has_value(); }

  std::unique_ptr<InputFile> OpenRead(std::string_view path) override;
  std::unique_ptr<OutputFile> OpenWrite(std::string_view path, WriteMode mode) override;
  bool FileExists(std::string_view path) override;
  bool DirectoryExists(std::string_view path) override { return real_.DirectoryExists(path); }
  std::optional<uint64_t> FileSize(std::string_view path) override;
  bool RemoveFile(std::string_view path) override;
  bool RenameFile(std::string_view from, std::string_view to) override {
    return real_.RenameFile(from, to);
  }
  bool LinkOrCopy(std::string_view from, std::string_view to) override {
    return real_.LinkOrCopy(from, to);
  }
  std::unique_ptr<FileLock> TryLockFile(std::string_view path, LockFailure& failure) override {
    return real_.TryLockFile(path, failure);
  }
  std::optional<std::vector<DirEntry>> ListDirectory(std::string_view dir) override {
    return real_.ListDirectory(dir);
  }
  std::optional<DosDateTime> GetFileTime(std::string_view path) override;
  bool SetFileTime(std::string_view path, DosDateTime when) override;
  int CurrentDrive() override { return real_.CurrentDrive(); }
  std::string CurrentDirectory() override { return real_.CurrentDirectory(); }
  std::string HostPath(std::string_view path) override { return real_.HostPath(path); }

 private:
  bool IsOurs(std::string_view path) const { return path_ && *path_ == path; }

  FileSystem& real_;
  std::optional<std::string> path_;
  std::string bytes_;
  DosDateTime time_;
};

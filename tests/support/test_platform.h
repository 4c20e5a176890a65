#pragma once
// Test platforms: StdoutCapturePlatform keeps what is written to standard
// output and fails every file operation; MemoryInputFile reads a string.

#include <string>
#include <string_view>

#include "base/platform.h"

class StdoutCapturePlatform : public Platform {
 public:
  std::unique_ptr<InputFile> OpenRead(std::string_view path) override;
  std::unique_ptr<OutputFile> OpenWrite(std::string_view path, WriteMode mode) override;
  bool FileExists(std::string_view path) override;
  bool DirectoryExists(std::string_view path) override;
  std::optional<uint64_t> FileSize(std::string_view path) override;
  bool RemoveFile(std::string_view path) override;
  bool RenameFile(std::string_view from, std::string_view to) override;
  bool LinkOrCopy(std::string_view from, std::string_view to) override;
  std::unique_ptr<FileLock> TryLockFile(std::string_view path, LockFailure& failure) override;
  std::optional<std::vector<DirEntry>> ListDirectory(std::string_view dir) override;
  std::optional<DosDateTime> GetFileTime(std::string_view path) override;
  bool SetFileTime(std::string_view path, DosDateTime when) override;
  int RunCommand(std::string_view line, std::string_view work_dir,
                 const CommandCapture& capture) override;
  std::string CurrentDirectory() override;
  void Sleep(int milliseconds) override;
  LocalTime Now() override;
  int64_t SecondsNow() override;
  uint32_t HundredthsSinceStart() override;
  void WriteStdout(std::string_view bytes) override;
  void FlushStdout() override;
  bool StdoutIsTerminal() override;
  bool TerminalIsUtf8() override;

  const std::string& stdout_text() const { return stdout_; }
  // Returns what was written so far and forgets it.
  std::string TakeStdout();

 private:
  std::string stdout_;
};

class MemoryInputFile : public InputFile {
 public:
  explicit MemoryInputFile(std::string bytes, size_t chunk = 4096)
      : bytes_(std::move(bytes)), chunk_(chunk == 0 ? 1 : chunk) {}
  std::optional<size_t> Read(std::span<char> buffer) override;
  std::optional<uint64_t> Size() override { return bytes_.size(); }

 private:
  std::string bytes_;
  size_t chunk_;  // most bytes one Read returns, to exercise refills
  size_t pos_ = 0;
};

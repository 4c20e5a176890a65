#pragma once
// The real platform: POSIX calls, board paths mapped to host paths.

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "base/platform.h"

// Maps a board path to a host path: '\' and '/' separate, a drive letter is
// dropped, and every component that does not exist as written is looked up
// ignoring ASCII case (the first match in byte order of the names); a
// component with no match keeps its spelling, so a file about to be created
// takes the name of an existing case variant when there is one. A relative
// path stays relative to the current directory.
std::string MapToHostPath(std::string_view board_path);

// Local time of a file's modification time through a UTC offset cached per
// hour: an hour whose first and last second both convert by plain
// arithmetic with the same offset has no change of offset inside it (zone
// changes are hours apart). Other hours, and leap-second zones, go through
// localtime_r every time. The cache is dropped when TZ changes.
class LocalTimeCache {
 public:
  LocalTime Convert(time_t when);

 private:
  struct Slot {
    int64_t hour = INT64_MIN;
    int64_t offset = 0;
    bool by_offset = false;
  };
  void CheckZone();
  Slot& Lookup(int64_t hour);

  std::array<Slot, 16384> slots_{};
  std::string zone_;
  bool zone_set_ = false;
  bool zone_known_ = false;

  friend class PosixPlatform;
};

class PosixPlatform : public Platform {
 public:
  PosixPlatform();

  std::unique_ptr<InputFile> OpenRead(std::string_view path) override;
  std::unique_ptr<OutputFile> OpenWrite(std::string_view path, WriteMode mode) override;
  bool FileExists(std::string_view path) override;
  bool DirectoryExists(std::string_view path) override;
  std::optional<uint64_t> FileSize(std::string_view path) override;
  bool RemoveFile(std::string_view path) override;
  bool RenameFile(std::string_view from, std::string_view to) override;
  bool LinkOrCopy(std::string_view from, std::string_view to) override;
  void HoldNames(std::span<const std::string_view> paths) override;
  void ReleaseNames() override;
  std::unique_ptr<FileLock> TryLockFile(std::string_view path, LockFailure& failure) override;
  std::unique_ptr<WholeFile> OpenWholeFile(std::string_view path) override;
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

 private:
  std::chrono::steady_clock::time_point start_;
  LocalTimeCache local_times_;
};

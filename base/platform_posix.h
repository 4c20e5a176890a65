#pragma once
// The real platform: POSIX calls, board paths mapped to host paths. Its
// parts live by concern in platform_posix.cpp (files and listings),
// platform_posix_paths.cpp (the case lookups), platform_posix_time.cpp
// (local times), platform_posix_commands.cpp, platform_posix_clock.cpp
// (clock and terminal) and platform_posix_signals.cpp (interrupts).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "base/platform_posix_listing.h"
#include "base/platform_posix_paths.h"
#include "base/platform_posix_time.h"

struct stat;

class PosixPlatform : public Platform {
 public:
  PosixPlatform();

  static constexpr unsigned kThreadsAhead = 4;

  // The host path the files interface uses for BOARD_PATH (HostPaths::Map).
  std::string MapToHostPath(std::string_view board_path) { return paths_.Map(board_path); }
  // How many times a case lookup listed a directory that the names of a
  // listing did not answer for, for tests.
  int case_lookup_listings() const { return paths_.lookup_listings(); }

  // From here on SIGINT, SIGTERM and SIGHUP are noted for InterruptSignal
  // instead of ending the process; a signal ignored when we started stays
  // ignored.
  static void CatchInterrupts();
  // The process group of the command that runs now (0: none): an interrupt
  // sends it SIGTERM.
  static void NoteCommandGroup(pid_t group);
  int InterruptSignal() override;

  std::unique_ptr<InputFile> OpenRead(std::string_view path) override;
  std::unique_ptr<OutputFile> OpenWrite(std::string_view path, WriteMode mode) override;
  bool FileExists(std::string_view path) override;
  bool DirectoryExists(std::string_view path) override;
  std::optional<uint64_t> FileSize(std::string_view path) override;
  bool RemoveFile(std::string_view path) override;
  bool RenameFile(std::string_view from, std::string_view to) override;
  bool LinkOrCopy(std::string_view from, std::string_view to) override;
  // Keeps the mode, and the owner where we may give it.
  bool CopyToNew(std::string_view from, std::string_view to) override;
  void HoldNames(std::span<const std::string_view> paths) override;
  void ReleaseNames() override;
  std::unique_ptr<FileLock> TryLockFile(std::string_view path, LockFailure& failure) override;
  std::unique_ptr<WholeFile> OpenWholeFile(std::string_view path) override;
  std::optional<std::vector<DirEntry>> ListDirectory(std::string_view dir) override;
  // Lists on up to kThreadsAhead threads, one core left to the run.
  void ExpectListings(std::span<const std::string> dirs) override;
  void EndExpectedListings() override;
  std::optional<DosDateTime> GetFileTime(std::string_view path) override;
  bool SetFileTime(std::string_view path, DosDateTime when) override;
  std::string CurrentDirectory() override;
  bool EnterDirectory(std::string_view path) override;
  std::string HostPath(std::string_view path) override;
  std::string LastErrorText() override { return last_error_; }
  void KeepReadsInside(std::span<const std::string> dirs) override;
  bool LastReadRefused() override { return refused_; }

  int RunCommand(std::string_view line, std::string_view work_dir,
                 const CommandCapture& capture) override;

  void Sleep(int milliseconds) override;
  LocalTime Now() override;
  int64_t SecondsNow() override;
  uint32_t HundredthsSinceStart() override;

  void WriteStdout(std::string_view bytes) override;
  void FlushStdout() override;
  void WriteStderr(std::string_view bytes) override;
  bool StdoutIsTerminal() override;
  bool TerminalIsUtf8() override;
  std::optional<TerminalSize> StdoutTerminalSize() override;

 private:
  int OpenCapture(const std::string& board_path, bool append);
  // The stat of MAPPED's host path, from its mapping where that is the same.
  static bool StatOf(const MappedPath& mapped, struct stat& st);
  // Keeps the reason of a failed call for LastErrorText; gives back OK.
  bool Noted(bool ok);
  // A descriptor of PATH open for reading, or -1; a file refused sets
  // refused_ and says why in last_error_.
  int OpenForReading(std::string_view path);
  bool CheckRegular(const struct stat& st);
  bool Refuse(std::string reason);
  bool InsideReadRoots(std::string_view target) const;
  // Whether the link HOST_LINK, open on FD (or -1), may be read: always
  // without KeepReadsInside, else when its target lies inside.
  bool LinkStaysInside(const std::string& host_link, int fd);

  std::chrono::steady_clock::time_point start_;
  // Used by the files and commands alone, so not guarded: the status
  // screen's clock thread calls only the clock and the terminal.
  HostPaths paths_;
  // Stopped by every call that changes a name, a file or a time, and by
  // commands: a listing taken from it is never older than our own changes.
  ListingsAhead ahead_;
  LocalTimeCache local_times_;
  std::string last_error_;
  bool refused_ = false;
  // The real paths a link read may lead into, when keep_reads_inside_.
  std::vector<std::string> read_roots_;
  bool keep_reads_inside_ = false;
};

#pragma once
// A Platform for unit tests: files live in a map, the clock stands still,
// every command line is recorded and standard output lands in a string.
//
// Paths are folded by the real platform's FoldBoardPath: '\' and '/' both
// separate, a drive letter is dropped, repeated and trailing separators do
// not count; lookups ignore ASCII case. A file keeps the spelling it was created
// with; writing a case variant rewrites the existing file. A directory is spelt
// as it was first named. A relative path starts from the current directory
// only in HostPath: the map holds it as given.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"

struct RecordedCommand {
  std::string line;
  std::string work_dir;
  CommandCapture capture;
};

struct FakeFile {
  std::string path;  // as created, normalised separators ('/')
  std::string content;
  DosDateTime time;
  uint8_t attributes = 0x20;
};

class FakePlatform : public Platform {
 public:
  FakePlatform();

  // --- set-up and inspection ---
  // Creates or replaces a file; the time defaults to the fake clock's now.
  void AddFile(std::string_view path, std::string_view content,
               std::optional<DosDateTime> time = std::nullopt, uint8_t attributes = 0x20);
  // A directory with no files in it (directories holding files exist anyway).
  void AddDirectory(std::string_view path);
  // The content of a file, nullopt when there is none.
  std::optional<std::string> Content(std::string_view path) const;
  const FakeFile* Find(std::string_view path) const;
  bool HasFile(std::string_view path) const { return Find(path) != nullptr; }
  // Every file, keyed by its normalised lower-case path.
  const std::map<std::string, FakeFile>& files() const { return files_; }

  // Replaces the listing derived from the files for one directory.
  void SetListing(std::string_view dir, std::vector<DirEntry> entries);
  // A directory whose listing fails.
  void SetUnlistable(std::string_view dir);

  // Failures to inject, by path.
  void FailOpenRead(std::string_view path);
  // OpenRead and OpenWholeFile find PATH and refuse it (LastReadRefused)
  // for REASON, as the real platform refuses a FIFO or a link off the board.
  void RefuseRead(std::string_view path, std::string reason) {
    refused_reads_[Key(path)] = std::move(reason);
  }
  void FailOpenWrite(std::string_view path);
  void FailWrites(std::string_view path);  // Write, Flush, Sync and Close fail
  void FailRename(std::string_view to);
  void FailLink(std::string_view to) { fail_link_.insert(Key(to)); }
  void FailRemove(std::string_view path);

  // Locks: one held by another process makes TryLockFile report kBusy; a
  // failing one reports kCannotOpen. No lock file is created.
  void HoldLockElsewhere(std::string_view path) { locks_.insert(Key(path)); }
  void FailLock(std::string_view path) { fail_lock_.insert(Key(path)); }
  bool LockHeld(std::string_view path) const { return locks_.count(Key(path)) > 0; }
  int lock_attempts() const { return lock_attempts_; }

  // Commands: recorded in order; the result comes from the handler when one
  // is set (it may create files, write output), else from command_result.
  using CommandHandler = std::function<int(const RecordedCommand&, FakePlatform&)>;
  void SetCommandHandler(CommandHandler handler) { command_handler_ = std::move(handler); }
  void SetCommandResult(int result) { command_result_ = result; }
  const std::vector<RecordedCommand>& commands() const { return commands_; }

  void SetNow(const LocalTime& now) { now_ = now; }
  void SetSecondsNow(int64_t seconds) { seconds_now_ = seconds; }
  void SetHundredths(uint32_t hundredths) { hundredths_ = hundredths; }
  const std::vector<int>& sleeps() const { return sleeps_; }

  void SetCurrentDirectory(std::string dir) { current_directory_ = std::move(dir); }
  // The directories EnterDirectory entered, in order; the map's paths stay
  // as they are.
  const std::vector<std::string>& entered_directories() const { return entered_; }
  // A signal that asked the run to stop, as if it had just come.
  void SetInterruptSignal(int sig) { interrupt_signal_ = sig; }
  void SetTerminal(bool is_terminal, bool utf8) {
    is_terminal_ = is_terminal;
    utf8_ = utf8;
  }
  // What StdoutTerminalSize answers; 80 x 25 unless set.
  void SetTerminalSize(std::optional<TerminalSize> size) { terminal_size_ = size; }
  const std::string& stdout_text() const { return stdout_; }
  const std::string& stderr_text() const { return stderr_; }
  void ClearStdout() { stdout_.clear(); }
  int stdout_flushes() const { return stdout_flushes_; }

  // Normalised form of a path (FoldBoardPath), and its lookup key (the
  // same, lower case).
  static std::string Normalise(std::string_view path);
  static std::string Key(std::string_view path);

  // --- Platform ---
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
  std::string CurrentDirectory() override { return current_directory_; }
  bool EnterDirectory(std::string_view path) override;
  std::string HostPath(std::string_view path) override;
  // A missing file fails with "No such file or directory", an injected
  // failure with "Permission denied".
  std::string LastErrorText() override { return last_error_; }
  bool LastReadRefused() override { return read_refused_; }
  int InterruptSignal() override { return interrupt_signal_; }
  void Sleep(int milliseconds) override { sleeps_.push_back(milliseconds); }
  LocalTime Now() override { return now_; }
  int64_t SecondsNow() override { return seconds_now_; }
  uint32_t HundredthsSinceStart() override { return hundredths_; }
  void WriteStdout(std::string_view bytes) override { stdout_.append(bytes); }
  void FlushStdout() override { ++stdout_flushes_; }
  void WriteStderr(std::string_view bytes) override { stderr_.append(bytes); }
  bool StdoutIsTerminal() override { return is_terminal_; }
  bool TerminalIsUtf8() override { return utf8_; }
  std::optional<TerminalSize> StdoutTerminalSize() override { return terminal_size_; }

  // Used by the fake's output files.
  FakeFile* FindMutable(std::string_view path);
  bool WritesFail(std::string_view path) const { return fail_writes_.count(Key(path)) > 0; }

 private:
  std::map<std::string, FakeFile> files_;
  std::map<std::string, std::string> directories_;  // by key, as first named
  std::map<std::string, std::vector<DirEntry>> listings_;
  std::set<std::string> unlistable_;
  std::set<std::string> fail_open_read_, fail_open_write_, fail_writes_, fail_rename_, fail_remove_;
  std::set<std::string> fail_link_;
  std::set<std::string> locks_, fail_lock_;
  int lock_attempts_ = 0;
  std::vector<RecordedCommand> commands_;
  CommandHandler command_handler_;
  int command_result_ = 0;
  LocalTime now_{2024, 1, 15, 12, 30, 0};
  int64_t seconds_now_ = 1705321800;
  uint32_t hundredths_ = 0;
  std::vector<int> sleeps_;
  std::string current_directory_ = "/board";
  std::vector<std::string> entered_;
  std::string last_error_;
  std::map<std::string, std::string> refused_reads_;
  bool read_refused_ = false;
  int interrupt_signal_ = 0;
  // Keeps the reason of a failed call for LastErrorText; gives back OK.
  bool Noted(bool ok, const char* reason);
  bool is_terminal_ = false;
  bool utf8_ = false;
  std::optional<TerminalSize> terminal_size_ = TerminalSize{80, 25};
  std::string stdout_;
  std::string stderr_;
  int stdout_flushes_ = 0;
};

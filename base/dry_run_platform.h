#pragma once
// A platform over another that keeps every change of the board in memory:
// files written, renamed, linked, removed or dated in the run are seen by the
// run's own later calls (reads, sizes, times, listings) and by nobody else.
// What the run leaves alone is read from below. The pass-through files (the
// work files that unpackers leave for us to read) are the real ones. A lock is granted without
// touching the disk. Commands run as usual, but one that would change files elsewhere
// (RunChangingCommand) is not run and counts as done; a command's output is captured in the
// pass-through file of its name, never on the board.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"

class DryRunPlatform : public Platform {
 public:
  explicit DryRunPlatform(Platform& real) : real_(real) {}

  // The file PATH (any case of its name) is read and written on disk from
  // here on.
  void PassThrough(std::string_view path);

  // PATH as it is on disk, and as the run left it; nullopt when absent.
  std::optional<std::string> BytesOnDisk(std::string_view path);
  std::optional<std::string> BytesAfterRun(std::string_view path);
  // Whether the run wrote, removed, renamed or dated PATH (kept in memory).
  bool Touched(std::string_view path);

  std::unique_ptr<InputFile> OpenRead(std::string_view path) override;
  std::unique_ptr<OutputFile> OpenWrite(std::string_view path, WriteMode mode) override;
  bool FileExists(std::string_view path) override;
  bool DirectoryExists(std::string_view path) override { return real_.DirectoryExists(path); }
  bool EnterDirectory(std::string_view path) override { return real_.EnterDirectory(path); }
  std::optional<uint64_t> FileSize(std::string_view path) override;
  bool RemoveFile(std::string_view path) override;
  bool RenameFile(std::string_view from, std::string_view to) override;
  bool LinkOrCopy(std::string_view from, std::string_view to) override;
  bool CopyToNew(std::string_view from, std::string_view to) override;
  void HoldNames(std::span<const std::string_view> paths) override { real_.HoldNames(paths); }
  void ReleaseNames() override { real_.ReleaseNames(); }
  std::unique_ptr<FileLock> TryLockFile(std::string_view path, LockFailure& failure) override;
  std::unique_ptr<WholeFile> OpenWholeFile(std::string_view path) override;
  void KeepReadsInside(std::span<const std::string> dirs) override { real_.KeepReadsInside(dirs); }
  bool LastReadRefused() override { return !own_result_ && real_.LastReadRefused(); }
  std::optional<std::vector<DirEntry>> ListDirectory(std::string_view dir) override;
  // What the run keeps in memory is added to the real listings, so they may
  // be made ahead.
  void ExpectListings(std::span<const std::string> dirs) override { real_.ExpectListings(dirs); }
  void EndExpectedListings() override { real_.EndExpectedListings(); }
  std::optional<DosDateTime> GetFileTime(std::string_view path) override;
  bool SetFileTime(std::string_view path, DosDateTime when) override;
  int CurrentDrive() override { return real_.CurrentDrive(); }
  std::string CurrentDirectory() override { return real_.CurrentDirectory(); }
  std::string HostPath(std::string_view path) override { return real_.HostPath(path); }
  std::string LastErrorText() override { return own_result_ ? own_error_ : real_.LastErrorText(); }

  int RunCommand(std::string_view line, std::string_view work_dir,
                 const CommandCapture& capture) override;
  int RunChangingCommand(std::string_view line, std::string_view work_dir,
                         const CommandCapture& capture) override;

  void Sleep(int milliseconds) override { real_.Sleep(milliseconds); }
  LocalTime Now() override { return real_.Now(); }
  int64_t SecondsNow() override { return real_.SecondsNow(); }
  uint32_t HundredthsSinceStart() override { return real_.HundredthsSinceStart(); }

  void WriteStdout(std::string_view bytes) override { real_.WriteStdout(bytes); }
  void FlushStdout() override { real_.FlushStdout(); }
  void WriteStderr(std::string_view bytes) override { real_.WriteStderr(bytes); }
  bool StdoutIsTerminal() override { return real_.StdoutIsTerminal(); }
  bool TerminalIsUtf8() override { return real_.TerminalIsUtf8(); }
  std::optional<TerminalSize> StdoutTerminalSize() override { return real_.StdoutTerminalSize(); }
  int InterruptSignal() override { return real_.InterruptSignal(); }

  // A file as the run sees it: the bytes of a file on disk (a rename or copy
  // of one, an append to one), then bytes of its own.
  struct Entry {
    bool present = true;  // false: removed in the run
    std::string name;     // as spelt, for listings
    std::string source;   // a file on disk whose bytes come first; empty: none
    uint64_t source_size = 0;
    std::string bytes;
    DosDateTime time;
    uint8_t attributes = 0x20;
  };

 private:
  struct Where {
    std::string key;   // host directory, '/', the folded name
    std::string host;  // the host path
    std::string name;  // the name as spelt
  };
  Where Locate(std::string_view path);
  bool OnDisk(const Where& where) const;
  Entry* Find(const std::string& key);
  // What PATH holds now, as an entry; nullopt when there is no such file.
  std::optional<Entry> Current(std::string_view path, const Where& where);
  std::optional<std::string> ReadEntry(const Entry& entry);
  std::shared_ptr<Entry> Put(const Where& where, Entry entry);
  // A file on disk under pass-through TO with the bytes of ENTRY.
  bool WriteToDisk(std::string_view to, const Entry& entry);
  // Copies or moves FROM to TO.
  bool Transfer(std::string_view from, std::string_view to, bool keep_from);
  bool Own(bool ok, const char* error = nullptr);
  DosDateTime Stamp() { return PackDosDateTime(real_.Now()); }

  Platform& real_;
  std::map<std::string, std::shared_ptr<Entry>> entries_;
  struct PassFile {
    std::string key;
    std::string host;
  };
  std::vector<PassFile> pass_;
  bool own_result_ = false;
  std::string own_error_;
};

#pragma once
// The operating-system services the program relies on, one interface per
// concern: files and listings, commands, the clock, standard output and the
// terminal. Only base/platform* touches the OS; everything else takes the
// interface it needs, or a Platform& for all of them. Paths passed in are in
// the board's conventions (drive letters, '\' or '/'); the implementation maps
// them to host paths.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// MS-DOS packed formats: date = (year-1980)<<9 | month<<5 | day,
// time = hour<<11 | minute<<5 | second/2.
struct DosDateTime {
  uint16_t date = 0;
  uint16_t time = 0;
  bool operator==(const DosDateTime&) const = default;
};

// One entry of a directory listing.
struct DirEntry {
  std::string name;
  uint8_t attributes = 0;
  uint16_t write_time = 0;
  uint16_t write_date = 0;
  uint64_t size = 0;
};

// SIZE in a 32-bit field of a stored format: larger sizes are clamped.
constexpr uint32_t StoredSize32(uint64_t size) {
  return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

struct LocalTime {
  int year = 1980;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Where a command's standard output and error go. An empty path leaves the
// stream as it is. Append adds to the end of the capture file; otherwise the
// output is written from its first byte without truncating it, so a longer
// old content stays behind it. Only a plain file of its own is written on:
// a link, a FIFO or a second name of another file under the capture's name
// is removed and a new file made. A capture file that cannot be opened
// leaves the stream as it is; the command still runs.
struct CommandCapture {
  std::string stdout_path;
  bool stdout_append = false;
  std::string stderr_path;
  bool stderr_append = false;
};

class InputFile {
 public:
  virtual ~InputFile() = default;
  // Bytes read (0 at end of file), or nullopt on a read error.
  [[nodiscard]] virtual std::optional<size_t> Read(std::span<char> buffer) = 0;
  [[nodiscard]] virtual std::optional<uint64_t> Size() = 0;
  // Moves the read position; false when the file cannot seek there.
  [[nodiscard]] virtual bool Seek(uint64_t) { return false; }
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  [[nodiscard]] virtual bool Write(std::string_view bytes) = 0;
  [[nodiscard]] virtual bool Flush() = 0;
  // Flush and fsync.
  [[nodiscard]] virtual bool Sync() = 0;
  // Reports the errors of the final flush and close; later calls do nothing.
  [[nodiscard]] virtual bool Close() = 0;
  // Why the first failed call failed, for the log ("No space left on device").
  virtual std::string ErrorText() const { return std::string(); }
};

// kCreateNew makes a new file and never opens what has the name already,
// not even through a symbolic link.
enum class WriteMode { kTruncate, kAppend, kCreateNew };

// An advisory lock held until the object is destroyed; the operating system
// drops it with the process, so a killed run never blocks the next one.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

enum class LockFailure { kNone, kBusy, kCannotOpen };

// A whole file's bytes, read or mapped; valid while the object lives.
class WholeFile {
 public:
  virtual ~WholeFile() = default;
  virtual std::string_view bytes() const = 0;
  // The caller is done, for now, with the first END bytes: a mapped file
  // gives their pages back, and a later read maps them in again.
  virtual void ReleaseBefore(size_t /*end*/) const {}
};

// Files, locks, listings and file times, by board path.
struct FileSystem {
  virtual ~FileSystem() = default;

  // Files. A file that is created takes the name of an existing case
  // variant when there is one. A file is read only when it is a regular file
  // (a FIFO is never waited on), and a symbolic link only to a target inside
  // the directories of KeepReadsInside.
  virtual std::unique_ptr<InputFile> OpenRead(std::string_view path) = 0;
  virtual std::unique_ptr<OutputFile> OpenWrite(std::string_view path, WriteMode mode) = 0;
  [[nodiscard]] virtual bool FileExists(std::string_view path) = 0;
  [[nodiscard]] virtual bool DirectoryExists(std::string_view path) = 0;
  [[nodiscard]] virtual std::optional<uint64_t> FileSize(std::string_view path) = 0;
  // Makes the file writable, then deletes it.
  [[nodiscard]] virtual bool RemoveFile(std::string_view path) = 0;
  // Replaces an existing target.
  [[nodiscard]] virtual bool RenameFile(std::string_view from, std::string_view to) = 0;
  // A hard link, or a copy where links fail; replaces an existing target.
  [[nodiscard]] virtual bool LinkOrCopy(std::string_view from, std::string_view to) = 0;
  // A new file TO with the bytes of FROM, made only by us: a stale entry of
  // that name is removed first (a link is removed, never followed), TO is
  // created exclusively, and removed again when the copy fails. This one
  // copies through OpenRead and OpenWrite; a platform may keep the mode.
  [[nodiscard]] virtual bool CopyToNew(std::string_view from, std::string_view to);
  // Finds the case variants of PATHS, names in one directory that are about
  // to be created or replaced, all at once, and keeps them for those paths
  // until ReleaseNames: where a lookup lists the directory, one listing
  // serves them all. HeldNames below pairs the two calls.
  virtual void HoldNames(std::span<const std::string_view> /*paths*/) {}
  virtual void ReleaseNames() {}

  // Creates PATH when missing and takes an exclusive lock on it without
  // waiting. Null when another process holds it (kBusy) or the file cannot
  // be opened (kCannotOpen); FAILURE says which.
  virtual std::unique_ptr<FileLock> TryLockFile(std::string_view path, LockFailure& failure) = 0;

  // A whole file for parsing in one piece; null when it cannot be opened or
  // read. This one reads it into memory; a platform may map it instead.
  virtual std::unique_ptr<WholeFile> OpenWholeFile(std::string_view path);

  // From here on OpenRead and OpenWholeFile follow a symbolic link only to a
  // target inside one of DIRS (board paths, compared by their real paths);
  // an empty span lifts the rule. Uploaders can plant links, so what is read
  // for the board stays on the board.
  virtual void KeepReadsInside(std::span<const std::string> /*dirs*/) {}
  // Whether the last OpenRead or OpenWholeFile found the file and refused
  // it: not a regular file, or a link to outside those directories.
  // LastErrorText says why.
  virtual bool LastReadRefused() { return false; }

  // Regular files only, no names starting with '.', in ascending order of
  // the case-folded name; nullopt when the directory cannot be listed.
  virtual std::optional<std::vector<DirEntry>> ListDirectory(std::string_view dir) = 0;
  // DIRS are about to be listed, in this order, and nothing of ours changes
  // them before: a platform may list them ahead, side by side. Until
  // EndExpectedListings, when it drops what was not used.
  virtual void ExpectListings(std::span<const std::string> /*dirs*/) {}
  virtual void EndExpectedListings() {}
  virtual std::optional<DosDateTime> GetFileTime(std::string_view path) = 0;
  [[nodiscard]] virtual bool SetFileTime(std::string_view path, DosDateTime when) = 0;

  // Current drive (1 = A) and directory. All drives share the host's root,
  // so the drive is always C.
  virtual int CurrentDrive() { return 3; }
  virtual std::string CurrentDirectory() = 0;
  // Makes PATH the current directory, for the rest of the run; only the
  // start of a run calls it, before any path is used.
  [[nodiscard]] virtual bool EnterDirectory(std::string_view /*path*/) { return false; }

  // PATH as the calls above find it on the host, for other programs, which
  // cannot read the board's conventions: no drive letter, '/' between names,
  // each existing name spelt as on disk, and absolute (a relative path starts
  // from the current directory).
  virtual std::string HostPath(std::string_view path) = 0;
  // Why the last open, remove, rename, link, lock or listing failed, as the
  // system says it ("Permission denied"); empty when it succeeded or the
  // system gave no reason.
  virtual std::string LastErrorText() { return std::string(); }
};

// The listings of DIRS expected for as long as the object lives.
class ListingsExpected {
 public:
  ListingsExpected(FileSystem& files, std::span<const std::string> dirs) : files_(files) {
    files_.ExpectListings(dirs);
  }
  ~ListingsExpected() { files_.EndExpectedListings(); }
  ListingsExpected(const ListingsExpected&) = delete;
  ListingsExpected& operator=(const ListingsExpected&) = delete;

 private:
  FileSystem& files_;
};

// Commands of the archivers and of the sysop's configuration.
struct CommandRunner {
  virtual ~CommandRunner() = default;

  // Runs LINE with /bin/sh -c in WORK_DIR, a host path taken as it is
  // (empty: the current directory; one that cannot be entered leaves the
  // command in the current directory). Our own current directory is the same
  // afterwards. The shell's exit status (128 + signal for a killed shell), or
  // -1 when no process could be started.
  virtual int RunCommand(std::string_view line, std::string_view work_dir,
                         const CommandCapture& capture) = 0;
  // A command that changes files of the board (an archiver adding to an
  // archive); the same as RunCommand where changes reach the disk.
  virtual int RunChangingCommand(std::string_view line, std::string_view work_dir,
                                 const CommandCapture& capture) {
    return RunCommand(line, work_dir, capture);
  }
};

// The wall clock, the time since the start, and waiting.
struct Clock {
  virtual ~Clock() = default;

  virtual void Sleep(int milliseconds) = 0;
  virtual LocalTime Now() = 0;
  virtual int64_t SecondsNow() = 0;
  virtual uint32_t HundredthsSinceStart() = 0;
};

// A terminal's size in character cells.
struct TerminalSize {
  int cols = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

// Standard output and error, and what standard output is connected to.
struct Terminal {
  virtual ~Terminal() = default;

  // Standard output, unchanged bytes.
  virtual void WriteStdout(std::string_view bytes) = 0;
  virtual void FlushStdout() = 0;
  // Standard error, unchanged bytes, unbuffered.
  virtual void WriteStderr(std::string_view bytes) = 0;
  virtual bool StdoutIsTerminal() = 0;
  // Whether the terminal's locale wants UTF-8.
  virtual bool TerminalIsUtf8() = 0;
  // The size of the terminal on standard output; nullopt when it is none or
  // does not tell. Safe to call from any thread.
  virtual std::optional<TerminalSize> StdoutTerminalSize() { return std::nullopt; }
};

// The signals that ask the run to stop (SIGINT, SIGTERM, SIGHUP). They are
// only noted; the run looks at safe points and ends there.
struct Interrupts {
  virtual ~Interrupts() = default;
  // The first such signal since the start, 0 while none came.
  virtual int InterruptSignal() { return 0; }
};

// All of them: what a run mode hands down.
struct Platform : FileSystem, CommandRunner, Clock, Terminal, Interrupts {};

class HeldNames {
 public:
  HeldNames(FileSystem& files, std::initializer_list<std::string_view> paths) : files_(files) {
    files_.HoldNames(std::span<const std::string_view>(paths.begin(), paths.size()));
  }
  ~HeldNames() { files_.ReleaseNames(); }
  HeldNames(const HeldNames&) = delete;
  HeldNames& operator=(const HeldNames&) = delete;

 private:
  FileSystem& files_;
};

// The separator a path uses for itself: '/' when it has '/' and no '\'.
char PathSeparatorOf(std::string_view path);
// Appends the path's own separator unless it already ends in one.
std::string WithTrailingSeparator(std::string_view path);

// Packing and unpacking of the MS-DOS formats. Packing clamps to the range
// the format holds, 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
DosDateTime PackDosDateTime(const LocalTime& t);
LocalTime UnpackDosDateTime(DosDateTime packed);

// Reads a whole file as bytes; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(FileSystem& files, std::string_view path);
// Whether the file holds exactly the bytes of PIECES, one after the other;
// read a chunk at a time. False when it cannot be opened or read.
[[nodiscard]] bool FileHolds(FileSystem& files, std::string_view path,
                             std::span<const std::string_view> pieces);

// A file of ours under PATH, in a directory others write in too: made new,
// and where something has the name already (a leftover, a planted link or
// FIFO) that is removed, a link itself and never what it points to, and the
// file made again. Null when it cannot be made so; the files' LastErrorText
// says why.
std::unique_ptr<OutputFile> CreateFreshFile(FileSystem& files, std::string_view path);

/*
 * Implements a file system, locks and command running in memory, so that tests touch no disk and
 * start no process. Paths are turned into a folded lower-case key before they reach the maps and
 * sets, while the stored file or directory keeps its first spelling. Calls that can be made to
 * fail look up their injected failure first and then the real state, mostly through Noted, which
 * leaves the reason for LastErrorText. Readers work on a snapshot of the content; writers and
 * locks refer back to the platform, so they must not outlive it.
 */
#include "support/fake_platform.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "base/board_path.h"

namespace {

// Parent directory of a normalised path: "/a" for "/a/b", "/" for "/a", "" for "a".
std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Holds its own copy of the content, so writing, renaming or removing the file after the open does
// not disturb a reader.
class MemoryReadFile : public InputFile {
 public:
  explicit MemoryReadFile(std::string content) : content_(std::move(content)) {}

  std::optional<size_t> Read(std::span<char> buffer) override {
    // Gives fewer bytes than asked for near the end, and 0 at the end. The subtraction cannot wrap
    // because pos_ never passes the size.
    size_t n = std::min(buffer.size(), content_.size() - pos_);
    std::memcpy(buffer.data(), content_.data() + pos_, n);
    pos_ += n;
    return n;
  }

  std::optional<uint64_t> Size() override { return content_.size(); }

  bool Seek(uint64_t offset) override {
    // An offset past the end is cut to the size, which keeps the subtraction in Read valid. The
    // minimum is taken in 64 bits, before the cast to size_t.
    pos_ = static_cast<size_t>(std::min<uint64_t>(offset, content_.size()));
    return true;
  }

 private:
  std::string content_;
  size_t pos_ = 0;
};

// Writes straight into the fake's map, so the content is visible at once.
class MapWriteFile : public OutputFile {
 public:
  MapWriteFile(FakePlatform& platform, std::string path)
      : platform_(platform), path_(std::move(path)) {}

  bool Write(std::string_view bytes) override {
    if (closed_ || platform_.WritesFail(path_)) return false;
    // Looked up again for each write, because a kept pointer would dangle once the file is removed
    // or renamed. In that case the bytes go nowhere and the write still reports success.
    if (FakeFile* file = platform_.FindMutable(path_)) file->content.append(bytes);
    return true;
  }
  // Nothing is buffered, so this only reports whether writing is possible.
  bool Flush() override { return !closed_ && !platform_.WritesFail(path_); }
  bool Sync() override { return Flush(); }
  bool Close() override {
    if (closed_) return !platform_.WritesFail(path_);
    closed_ = true;
    return !platform_.WritesFail(path_);
  }

 private:
  FakePlatform& platform_;
  std::string path_;
  bool closed_ = false;
};

}  // namespace

FakePlatform::FakePlatform() = default;

std::string FakePlatform::Normalise(std::string_view path) { return FoldBoardPath(path); }

std::string FakePlatform::Key(std::string_view path) { return AsciiLowered(Normalise(path)); }

void FakePlatform::AddFile(std::string_view path, std::string_view content,
                           std::optional<DosDateTime> time, uint8_t attributes) {
  std::string key = Key(path);
  FakeFile file;
  auto existing = files_.find(key);
  // An existing file keeps its spelling: adding "/a/b.txt" over "/A/B.TXT" leaves the path
  // "/A/B.TXT" with the new content, time and attributes.
  file.path = existing != files_.end() ? existing->second.path : Normalise(path);
  file.content = std::string(content);
  file.time = time ? *time : PackDosDateTime(now_);
  file.attributes = attributes;
  // Must be taken before the next line moves the file, and its path with it, into the map.
  const std::string spelt_dir = ParentOf(file.path);
  files_[key] = std::move(file);
  AddDirectory(spelt_dir);
}

void FakePlatform::AddDirectory(std::string_view path) {
  // Registers the directory and all its parents: "/a/b" adds "/a/b", "/a" and "/", and "a/b" adds
  // "a/b", "a" and "". emplace leaves known entries alone, so the first spelling wins. The break
  // is needed because the parent of "/" is "/" again.
  for (std::string dir = Normalise(path);; dir = ParentOf(dir)) {
    directories_.emplace(AsciiLowered(dir), dir);
    if (dir.empty() || dir == "/") break;
  }
}

std::optional<std::string> FakePlatform::Content(std::string_view path) const {
  const FakeFile* file = Find(path);
  if (!file) return std::nullopt;
  return file->content;
}

const FakeFile* FakePlatform::Find(std::string_view path) const {
  auto it = files_.find(Key(path));
  return it == files_.end() ? nullptr : &it->second;
}

FakeFile* FakePlatform::FindMutable(std::string_view path) {
  auto it = files_.find(Key(path));
  return it == files_.end() ? nullptr : &it->second;
}

void FakePlatform::SetListing(std::string_view dir, std::vector<DirEntry> entries) {
  listings_[Key(dir)] = std::move(entries);
}
void FakePlatform::SetUnlistable(std::string_view dir) { unlistable_.insert(Key(dir)); }
void FakePlatform::FailOpenRead(std::string_view path) { fail_open_read_.insert(Key(path)); }
void FakePlatform::FailOpenWrite(std::string_view path) { fail_open_write_.insert(Key(path)); }
void FakePlatform::FailWrites(std::string_view path) { fail_writes_.insert(Key(path)); }
void FakePlatform::FailRename(std::string_view to) { fail_rename_.insert(Key(to)); }
void FakePlatform::FailRemove(std::string_view path) { fail_remove_.insert(Key(path)); }

namespace {
constexpr char kDenied[] = "Permission denied";
constexpr char kMissing[] = "No such file or directory";
}  // namespace

// Success clears the text, so in a chain of checks that stops at the first failure, LastErrorText
// gives the reason of that failure.
bool FakePlatform::Noted(bool ok, const char* reason) {
  last_error_ = ok ? "" : reason;
  return ok;
}

std::unique_ptr<InputFile> FakePlatform::OpenRead(std::string_view path) {
  auto refused = refused_reads_.find(Key(path));
  // Set anew on each call, so LastReadRefused speaks of the latest OpenRead only. A refused path
  // need not exist in the map.
  read_refused_ = refused != refused_reads_.end();
  if (read_refused_) {
    last_error_ = refused->second;
    return nullptr;
  }
  if (!Noted(!fail_open_read_.count(Key(path)), kDenied)) return nullptr;
  const FakeFile* file = Find(path);
  if (!Noted(file != nullptr, kMissing)) return nullptr;
  return std::make_unique<MemoryReadFile>(file->content);
}

// The checks run in a fixed order that decides the error text: injected failure, directory,
// existing file under kCreateNew, attribute bit 0x01. A new file exists in the map from here on,
// before the first write. For an existing file kTruncate empties it and sets its time to now but
// keeps its spelling and attributes; otherwise the content stays and writes append to it.
std::unique_ptr<OutputFile> FakePlatform::OpenWrite(std::string_view path, WriteMode mode) {
  std::string key = Key(path);
  if (!Noted(!fail_open_write_.count(key), kDenied)) return nullptr;
  if (!Noted(!directories_.count(key), "Is a directory")) return nullptr;
  FakeFile* file = FindMutable(path);
  if (!Noted(!(file && mode == WriteMode::kCreateNew), "File exists")) return nullptr;
  if (!Noted(!(file && (file->attributes & 0x01)), kDenied)) return nullptr;
  if (!file) {
    AddFile(path, "");
  } else if (mode == WriteMode::kTruncate) {
    file->content.clear();
    file->time = PackDosDateTime(now_);
  }
  return std::make_unique<MapWriteFile>(*this, key);
}

bool FakePlatform::FileExists(std::string_view path) { return Find(path) != nullptr; }

bool FakePlatform::DirectoryExists(std::string_view path) {
  return directories_.count(Key(path)) > 0;
}

std::optional<uint64_t> FakePlatform::FileSize(std::string_view path) {
  const FakeFile* file = Find(path);
  if (!file) return std::nullopt;
  return file->content.size();
}

bool FakePlatform::RemoveFile(std::string_view path) {
  std::string key = Key(path);
  if (!Noted(!fail_remove_.count(key), kDenied)) return false;
  // The directories of the file stay registered, even when this was the last file in them.
  return Noted(files_.erase(key) > 0, kMissing);
}

bool FakePlatform::RenameFile(std::string_view from, std::string_view to) {
  std::string from_key = Key(from), to_key = Key(to);
  if (!Noted(!fail_rename_.count(to_key), kDenied)) return false;
  auto source = files_.find(from_key);
  if (!Noted(source != files_.end(), kMissing)) return false;
  // Renaming to a case variant of the same name succeeds without changing the stored spelling.
  if (from_key == to_key) return true;
  // Moved out before the erase, which destroys the map's entry. An existing target is replaced and
  // keeps its own spelling, but takes the content, time and attributes of the source.
  FakeFile moved = std::move(source->second);
  files_.erase(source);
  const FakeFile* target = Find(to);
  moved.path = target ? target->path : Normalise(to);
  std::string content = std::move(moved.content);
  AddFile(moved.path, content, moved.time, moved.attributes);
  return true;
}

bool FakePlatform::LinkOrCopy(std::string_view from, std::string_view to) {
  if (!Noted(!fail_link_.count(Key(to)), kDenied)) return false;
  const FakeFile* source = Find(from);
  if (!source) return false;
  if (Key(from) == Key(to)) return true;
  // The target gets its own content, so later writes to one file do not show in the other, as they
  // would with a real link.
  FakeFile copy = *source;
  AddFile(to, copy.content, copy.time, copy.attributes);
  return true;
}

namespace {

// Owning the object is holding the lock: its destruction takes the key out of the platform's set,
// after which the path can be locked again.
class FakeFileLock : public FileLock {
 public:
  FakeFileLock(std::set<std::string>& locks, std::string key)
      : locks_(locks), key_(std::move(key)) {}
  ~FakeFileLock() override { locks_.erase(key_); }

 private:
  std::set<std::string>& locks_;
  std::string key_;
};

}  // namespace

std::unique_ptr<FileLock> FakePlatform::TryLockFile(std::string_view path, LockFailure& failure) {
  // Counts failed attempts too, so a test can check how often a caller retried.
  ++lock_attempts_;
  std::string key = Key(path);
  if (!Noted(!fail_lock_.count(key), kDenied)) {
    failure = LockFailure::kCannotOpen;
    return nullptr;
  }
  // insert reports false when the key is already there, whether from an earlier TryLockFile or
  // from HoldLockElsewhere; both count as busy.
  if (!Noted(locks_.insert(key).second, "Resource temporarily unavailable")) {
    failure = LockFailure::kBusy;
    return nullptr;
  }
  failure = LockFailure::kNone;
  return std::make_unique<FakeFileLock>(locks_, key);
}

std::optional<std::vector<DirEntry>> FakePlatform::ListDirectory(std::string_view dir) {
  std::string key = Key(dir);
  if (!Noted(!unlistable_.count(key), kDenied)) return std::nullopt;
  // A listing set by the test is returned as it stands, neither sorted nor filtered, and its
  // directory need not exist.
  if (auto it = listings_.find(key); it != listings_.end()) return it->second;
  if (!Noted(directories_.count(key) > 0, kMissing)) return std::nullopt;
  std::vector<DirEntry> entries;
  for (const auto& [file_key, file] : files_) {
    // Takes only files directly in the directory. Subdirectories get no entry, since just files_
    // is walked, and names that begin with a dot are left out below.
    if (ParentOf(file_key) != key) continue;
    DirEntry entry;
    entry.name = BaseNameOf(file.path);
    if (entry.name.empty() || entry.name[0] == '.') continue;
    entry.attributes = file.attributes;
    entry.write_date = file.time.date;
    entry.write_time = file.time.time;
    entry.size = file.content.size();
    entries.push_back(std::move(entry));
  }
  // Orders names without regard to ASCII case, so "a.zip" comes before "B.ZIP".
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
    std::string fa = AsciiLowered(a.name), fb = AsciiLowered(b.name);
    if (fa != fb) return fa < fb;
    return a.name < b.name;
  });
  return entries;
}

std::optional<DosDateTime> FakePlatform::GetFileTime(std::string_view path) {
  const FakeFile* file = Find(path);
  if (!file) return std::nullopt;
  return file->time;
}

bool FakePlatform::SetFileTime(std::string_view path, DosDateTime when) {
  FakeFile* file = FindMutable(path);
  if (!file) return false;
  file->time = when;
  return true;
}

int FakePlatform::RunCommand(std::string_view line, std::string_view work_dir,
                             const CommandCapture& capture) {
  RecordedCommand recorded{std::string(line), std::string(work_dir), capture};
  // Recorded before the handler runs, so the handler already finds this command in commands(). It
  // is handed the local copy because a nested RunCommand could reallocate the vector.
  commands_.push_back(recorded);
  if (command_handler_) return command_handler_(recorded, *this);
  return command_result_;
}

bool FakePlatform::EnterDirectory(std::string_view path) {
  if (!Noted(DirectoryExists(path), kMissing)) return false;
  // Only noted, with the spelling given; current_directory_ does not change, so HostPath goes on
  // resolving as before.
  entered_.emplace_back(path);
  return true;
}

// Rebuilds the path one component at a time, swapping in the stored spelling as long as the prefix
// is known. With the directory "/Board/Files" registered, "/board/files/new/X" becomes
// "/Board/Files/new/X".
std::string FakePlatform::HostPath(std::string_view path) {
  const std::string folded = Normalise(path);
  std::string host = !folded.empty() && folded.front() == '/' ? "/" : "";
  bool lookup = true;
  size_t i = 0;
  while (i < folded.size()) {
    size_t end = folded.find('/', i);
    if (end == std::string::npos) end = folded.size();
    if (end > i) {
      std::string next = host;
      if (!next.empty() && next.back() != '/') next += '/';
      next += folded.substr(i, end - i);
      const std::string key = AsciiLowered(next);
      if (lookup) {
        if (auto file = files_.find(key); file != files_.end()) {
          next = file->second.path;
        } else if (auto dir = directories_.find(key); dir != directories_.end()) {
          next = dir->second;
        } else {
          // Once a prefix is unknown, the remaining components are taken as given.
          lookup = false;
        }
      }
      host = std::move(next);
    }
    i = end + 1;
  }
  // A relative path was looked up as the map holds it and gets the current directory only now:
  // "x.txt" becomes "/board/x.txt" by default, and an empty path gives the directory itself.
  if (host.empty() || host.front() != '/') {
    std::string cwd = current_directory_;
    if (!host.empty() && (cwd.empty() || cwd.back() != '/')) cwd += '/';
    host = cwd + host;
  }
  // Folding dropped a trailing separator, so it is put back if the caller wrote one.
  if (EndsInBoardSeparator(path) && !host.empty() && host.back() != '/') host += '/';
  return host;
}

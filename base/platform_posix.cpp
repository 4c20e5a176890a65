/*
 * Implements the file services with POSIX calls: a board path is mapped to a host path, the call
 * is made, and Noted keeps the error text for later. Reading by OpenRead or OpenWholeFile goes
 * through OpenForReading, which checks the file's type and where a link leads. Two members tie the
 * methods together. paths_ remembers names, so OpenWrite, RemoveFile and RenameFile report what
 * they made or removed; ahead_ holds listings read in advance, so methods that change the disk
 * stop it first.
 */
#include "base/platform_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/console.h"
#include "base/platform_messages.h"
#include "base/platform_posix_listing.h"
#include "base/platform_posix_util.h"
#include "base/safe_file.h"

namespace {

// lstat looks at the name itself, so a dangling link counts as a name in use.
bool Exists(const std::string& host_path) {
  struct stat st;
  return lstat(host_path.c_str(), &st) == 0;
}

DosDateTime PackedMtime(const struct stat& st) { return PackDosDateTime(ToLocalTime(st.st_mtime)); }

// Owns the descriptor and closes it when destroyed.
class PosixInputFile : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}
  ~PosixInputFile() override { close(fd_); }

  std::optional<size_t> Read(std::span<char> buffer) override {
    for (;;) {
      ssize_t n = read(fd_, buffer.data(), buffer.size());
      if (n >= 0) return static_cast<size_t>(n);
      // A signal that arrives before any data is no read error; the read is tried again.
      if (errno != EINTR) return std::nullopt;
    }
  }

  std::optional<uint64_t> Size() override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
  }

  bool Seek(uint64_t offset) override {
    // A larger offset would not survive the cast to the signed off_t.
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
    return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
  }

 private:
  int fd_;
};

// Collects small writes in a buffer and owns the descriptor. The first failure is final: failed_
// makes later writes and flushes return false, and error_text_ keeps the first reason, so a caller
// may write on and look only at the result of Close.
class PosixOutputFile : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  ~PosixOutputFile() override {
    // An error here is lost; a caller that must know whether the bytes arrived calls Close itself.
    if (fd_ >= 0) (void)Close();
  }

  bool Write(std::string_view bytes) override {
    if (fd_ < 0 || failed_) return false;
    // The buffer goes out before the new bytes, which keeps them in order. With 65000 bytes held,
    // a write of 1000 flushes and is then buffered; a write of 65536 or more skips the buffer.
    if (buffer_.size() + bytes.size() > kBufferSize) {
      if (!Flush()) return false;
      if (bytes.size() >= kBufferSize) return Check(WriteAll(fd_, bytes.data(), bytes.size()));
    }
    buffer_.append(bytes);
    return true;
  }

  bool Flush() override {
    if (fd_ < 0 || failed_) return false;
    bool ok = WriteAll(fd_, buffer_.data(), buffer_.size());
    // Emptied after a failed write as well; failed_ then stops later bytes from being written
    // after the gap.
    buffer_.clear();
    return Check(ok);
  }

  bool Sync() override {
    // fsync covers only what the kernel has, so the buffer must be written first.
    if (!Flush()) return false;
    return Check(fsync(fd_) == 0);
  }

  bool Close() override {
    // A repeated Close gives the overall result again and does not touch the descriptor, whose
    // number may belong to another file by now.
    if (fd_ < 0) return !failed_;
    // Flush also returns false after an earlier failure, so Close reports that one too.
    bool ok = Flush();
    if (close(fd_) != 0) ok = false;
    fd_ = -1;
    return Check(ok);
  }

  std::string ErrorText() const override { return error_text_; }

 private:
  static constexpr size_t kBufferSize = 65536;
  // Reads errno, so it must directly follow the call it judges.
  bool Check(bool ok) {
    if (!ok && !failed_) error_text_ = std::strerror(errno);
    if (!ok) failed_ = true;
    return ok;
  }
  int fd_;
  bool failed_ = false;
  std::string buffer_;
  std::string error_text_;
};

// Reads FD to its end and hands every chunk to WRITE; false when a read or
// a write fails.
template <typename Write>
bool CopyBytes(int fd, Write write) {
  std::array<char, 65536> chunk;
  for (;;) {
    ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    if (!write(std::string_view(chunk.data(), static_cast<size_t>(n)))) return false;
  }
}

// Where links fail, a copy with the mode of the original, written like
// every file we rewrite. The paths are host paths already; they map to
// themselves.
bool CopyFile(Platform& platform, const std::string& from, const std::string& to,
              const std::string& temporary) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0) {
    close(in);
    return false;
  }
  // The mode is the original's, less what the umask takes away. O_EXCL makes the open fail when
  // someone has taken the temporary name since it was chosen.
  int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 st.st_mode & 0777);
  if (out < 0) {
    close(in);
    return false;
  }
  SafeFile copy(platform, to, temporary);
  bool ok = copy.Open(std::make_unique<PosixOutputFile>(out)) &&
            CopyBytes(in, [&](std::string_view bytes) { return copy.Write(bytes); });
  close(in);
  return ok && copy.Commit();
}

// The process id separates running processes and the atomic counter separates calls within one:
// for "A.ZIP" in process 812 the names are "A.ZIP.~812-0", then "A.ZIP.~812-1".
std::string NextNameBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return target + ".~" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

// A name beside TARGET that nothing else uses, for putting a file in place by rename.
std::string TemporaryNameBeside(const std::string& target) {
  for (;;) {
    std::string name = NextNameBeside(target);
    // The name is free only at this moment; CopyFile therefore creates it with O_EXCL.
    if (!Exists(name)) return name;
  }
}

// A new link to SOURCE under a name beside TARGET; the name, or empty when
// none could be made. The link itself finds a name in use.
std::string LinkBeside(const std::string& source, const std::string& target) {
  for (;;) {
    std::string name = NextNameBeside(target);
    if (link(source.c_str(), name.c_str()) == 0) return name;
    // Only a name in use is worth another try; any other error would come back with the next name.
    if (errno != EEXIST) return std::string();
  }
}

// Resolves every link on the way, so it gives nullopt for a missing file or a dangling link.
// realpath allocates the text, which is copied and freed here.
std::optional<std::string> RealPath(const std::string& host_path) {
  char* real = realpath(host_path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string text(real);
  std::free(real);
  return text;
}

std::string ReadLinkText(const std::string& link) {
  std::string buffer(PATH_MAX, '\0');
  ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
  if (n < 0) return std::string();
  // readlink writes no terminating zero; its count is the length.
  buffer.resize(static_cast<size_t>(n));
  return buffer;
}

// What a link says, made absolute from its directory, its directory
// resolved where it exists: where a dangling link would lead.
std::string LinkText(const std::string& host_link) {
  namespace fs = std::filesystem;
  fs::path target = ReadLinkText(host_link);
  if (target.is_relative()) target = fs::path(host_link).parent_path() / target;
  // A link /bbs/files/x that says "../gone/y" becomes /bbs/gone/y here. If /bbs is itself a link
  // to /srv/bbs and /bbs/gone exists, the result is /srv/bbs/gone/y.
  target = target.lexically_normal();
  fs::path parent = target.parent_path();
  if (std::optional<std::string> dir = RealPath(parent.empty() ? "." : parent.string())) {
    return (fs::path(*dir) / target.filename()).string();
  }
  return target.string();
}

// The real path of an open file, as the kernel knows it.
std::optional<std::string> OpenFilePath(int fd) {
  std::string text = ReadLinkText("/proc/self/fd/" + std::to_string(fd));
  // A pipe or socket has a text such as "pipe:[123]" here, and without /proc the text is empty;
  // neither is a path.
  if (!text.starts_with('/')) return std::nullopt;
  return text;
}

}  // namespace

PosixPlatform::PosixPlatform() : start_(std::chrono::steady_clock::now()) {
  // A file-size limit must fail the write (EFBIG), not kill the run.
  std::signal(SIGXFSZ, SIG_IGN);
}

// Gives the status of what the path leads to, with links followed. A mapping that already failed
// carries its error number in missing, which is put into errno. A status found while mapping is
// reused, except for a link, where it describes the link and not its target.
bool PosixPlatform::StatOf(const MappedPath& mapped, struct stat& st) {
  if (mapped.missing != 0) {
    errno = mapped.missing;
    return false;
  }
  if (mapped.found && !S_ISLNK(mapped.st.st_mode)) {
    st = mapped.st;
    return true;
  }
  return stat(mapped.host.c_str(), &st) == 0;
}

// Must directly follow the call it judges, since it reads errno. A success clears the old text.
bool PosixPlatform::Noted(bool ok) {
  if (ok) {
    last_error_.clear();
  } else {
    const int error = errno;
    last_error_ = std::strerror(error);
    // strerror may change errno, and callers such as TryLockFile still read it afterwards.
    errno = error;
  }
  return ok;
}

std::unique_ptr<InputFile> PosixPlatform::OpenRead(std::string_view path) {
  int fd = OpenForReading(path);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixInputFile>(fd);
}

void PosixPlatform::KeepReadsInside(std::span<const std::string> dirs) {
  read_roots_.clear();
  for (const std::string& dir : dirs) {
    // Stored as real paths because link targets are compared in that form. A directory that cannot
    // be resolved is left out, and one named twice is kept once.
    if (std::optional<std::string> real = RealPath(MapToHostPath(dir))) {
      if (std::find(read_roots_.begin(), read_roots_.end(), *real) == read_roots_.end()) {
        read_roots_.push_back(std::move(*real));
      }
    }
  }
  // A rule whose directories are all gone would refuse every link.
  keep_reads_inside_ = !dirs.empty();
}

bool PosixPlatform::InsideReadRoots(std::string_view target) const {
  for (const std::string& root : read_roots_) {
    if (root == "/" || target == root) return true;
    // The next character must be a separator: with the root /bbs/files, /bbs/files/a is inside and
    // /bbs/files2/a is not. The root "/" ends in its separator already and is handled above.
    if (target.size() > root.size() && target.starts_with(root) && target[root.size()] == '/') {
      return true;
    }
  }
  return false;
}

// Called with -1 before the open, when only the name can be judged, and with the descriptor after
// it. The descriptor's own path is preferred because it names the file that will be read.
bool PosixPlatform::LinkStaysInside(const std::string& host_link, int fd) {
  if (!keep_reads_inside_) return true;
  std::optional<std::string> target;
  if (fd >= 0) target = OpenFilePath(fd);
  if (!target) target = RealPath(host_link);
  // A dangling link is judged by what it says.
  if (!target) target = LinkText(host_link);
  if (InsideReadRoots(*target)) return true;
  return Refuse(FormatText(kReadLinkOutside, target->c_str()));
}

// Sets the flag that tells a refusal from a failed call. It returns false so that a check can
// return its result directly.
bool PosixPlatform::Refuse(std::string reason) {
  last_error_ = std::move(reason);
  refused_ = true;
  return false;
}

// Expects a status with links followed; that of a link itself would be refused as not regular.
bool PosixPlatform::CheckRegular(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return true;
  if (S_ISDIR(st.st_mode)) return Refuse(std::strerror(EISDIR));
  if (S_ISFIFO(st.st_mode)) return Refuse(kReadFifo);
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return Refuse(kReadDevice);
  if (S_ISSOCK(st.st_mode)) return Refuse(kReadSocket);
  return Refuse(kReadNotRegular);
}

// Non-blocking, so that a FIFO or a device cannot hold the run; its type is
// looked at before the open (a device may act on being opened) and again on
// the open file, which is what is read.
int PosixPlatform::OpenForReading(std::string_view path) {
  refused_ = false;
  const MappedPath mapped = paths_.MapFound(path);
  const std::string& host = mapped.host;
  struct stat st = mapped.st;
  // Noted below takes its text from errno, and when the mapping failed no call of this method has
  // set it.
  errno = mapped.missing;
  if (!mapped.found && !Noted(mapped.missing == 0 && lstat(host.c_str(), &st) == 0)) return -1;
  const bool link = S_ISLNK(st.st_mode);
  if (link && !LinkStaysInside(host, -1)) return -1;
  // From here st describes the target of the link, whose type is what matters.
  if (link && !Noted(stat(host.c_str(), &st) == 0)) return -1;
  if (!CheckRegular(st)) return -1;
  // A name that was no link a moment ago must not be followed if it has become one since.
  const int no_follow = link ? 0 : O_NOFOLLOW;
  int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | no_follow);
  if (!Noted(fd >= 0)) return -1;
  // Noted comes first because its success clears last_error_; CheckRegular may then store its
  // reason there.
  bool ok = Noted(fstat(fd, &st) == 0) && CheckRegular(st);
  // The file opened counts, not the name: the link may have changed meanwhile.
  if (ok && link) ok = LinkStaysInside(host, fd);
  if (ok) {
    // O_NONBLOCK was for the open only; the caller gets a descriptor with ordinary blocking reads.
    const int flags = fcntl(fd, F_GETFL);
    ok = Noted(flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0);
  }
  if (!ok) {
    close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<OutputFile> PosixPlatform::OpenWrite(std::string_view path, WriteMode mode) {
  // A listing read ahead would not show the file about to be made.
  ahead_.Stop();
  std::string host = MapToHostPath(path);
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  switch (mode) {
    case WriteMode::kTruncate: flags |= O_TRUNC; break;
    case WriteMode::kAppend: flags |= O_APPEND; break;
    // O_EXCL makes the open fail when the name exists, even as a dangling link.
    case WriteMode::kCreateNew: flags |= O_EXCL | O_NOFOLLOW; break;
  }
  int fd = open(host.c_str(), flags, 0666);
  // "File exists" would not say what is in the way.
  if (struct stat st;
      fd < 0 && errno == EEXIST && lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
  }
  if (!Noted(fd >= 0)) return nullptr;
  paths_.NoteMade(host);
  return std::make_unique<PosixOutputFile>(fd);
}

// Anything but a directory counts, a FIFO too. A dangling link does not, because its target has no
// status.
bool PosixPlatform::FileExists(std::string_view path) {
  struct stat st;
  return StatOf(paths_.MapFound(path), st) && !S_ISDIR(st.st_mode);
}

bool PosixPlatform::DirectoryExists(std::string_view path) {
  struct stat st;
  return StatOf(paths_.MapFound(path), st) && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> PosixPlatform::FileSize(std::string_view path) {
  struct stat st;
  if (!StatOf(paths_.MapFound(path), st)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

bool PosixPlatform::RemoveFile(std::string_view path) {
  ahead_.Stop();
  const MappedPath mapped = paths_.MapFound(path);
  const std::string& host = mapped.host;
  // The status is that of the name itself, so a link to a directory passes the test below and the
  // link is what gets removed.
  struct stat st = mapped.st;
  errno = mapped.missing;
  if (!mapped.found && !Noted(mapped.missing == 0 && lstat(host.c_str(), &st) == 0)) return false;
  if (S_ISDIR(st.st_mode)) {
    last_error_ = std::strerror(EISDIR);
    return false;
  }
  // chmod follows links, so it is used only where the name itself is a regular file.
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
    (void)chmod(host.c_str(), (st.st_mode & 07777) | S_IWUSR);
  }
  if (!Noted(unlink(host.c_str()) == 0)) return false;
  paths_.NoteGone(host);
  return true;
}

bool PosixPlatform::RenameFile(std::string_view from, std::string_view to) {
  ahead_.Stop();
  const std::string source = MapToHostPath(from);
  const std::string target = MapToHostPath(to);
  if (!Noted(rename(source.c_str(), target.c_str()) == 0)) return false;
  // Gone before made: if both paths map to the same host name, it ends up recorded as present.
  paths_.NoteGone(source);
  paths_.NoteMade(target);
  return true;
}

namespace {

// Closing the descriptor gives up the lock; the lock file itself stays on disk.
class PosixFileLock : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { close(fd_); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<FileLock> PosixPlatform::TryLockFile(std::string_view path, LockFailure& failure) {
  ahead_.Stop();
  std::string host = MapToHostPath(path);
  // Close-on-exec, so an archiver we start does not keep the lock alive.
  int fd = open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (!Noted(fd >= 0)) {
    failure = LockFailure::kCannotOpen;
    return nullptr;
  }
  int r;
  do {
    // LOCK_NB returns at once with EWOULDBLOCK when another holder has the lock.
    r = flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (!Noted(r == 0)) {
    // Relies on Noted leaving errno as it was.
    failure = errno == EWOULDBLOCK ? LockFailure::kBusy : LockFailure::kCannotOpen;
    close(fd);
    return nullptr;
  }
  failure = LockFailure::kNone;
  paths_.NoteMade(host);
  return std::make_unique<PosixFileLock>(fd);
}

void PosixPlatform::HoldNames(std::span<const std::string_view> paths) { paths_.Hold(paths); }

void PosixPlatform::ReleaseNames() { paths_.Release(); }

// Tries the cheapest way first: a direct link when the target name is free, then a link under a
// temporary name renamed over the old target, and a copy where no link can be made.
bool PosixPlatform::LinkOrCopy(std::string_view from, std::string_view to) {
  ahead_.Stop();
  const MappedPath source_mapped = paths_.MapFound(from);
  const std::string& source = source_mapped.host;
  const MappedPath target_mapped = paths_.MapFound(to);
  const std::string& target = target_mapped.host;
  struct stat source_st;
  if (!StatOf(source_mapped, source_st) || !S_ISREG(source_st.st_mode)) return false;
  struct stat target_st = target_mapped.st;
  bool there = target_mapped.found;
  // A name the listing does not have is linked at once: the link fails
  // where someone made the name since.
  if (!there && target_mapped.missing == 0 && !paths_.KnownMissing(target)) {
    there = lstat(target.c_str(), &target_st) == 0;
  }
  if (!there) {
    if (link(source.c_str(), target.c_str()) == 0) {
      paths_.NoteMade(target);
      return true;
    }
    // EEXIST means the name appeared meanwhile, and the replacing path below takes over. Any other
    // error, such as a target on another file system, leads to a copy.
    there = errno == EEXIST && lstat(target.c_str(), &target_st) == 0;
    if (!there) return CopyFile(*this, source, target, TemporaryNameBeside(target));
  }
  // Both names are the same file already. A rename between two links to one file does nothing, so
  // going on would leave the temporary name behind.
  if (target_st.st_dev == source_st.st_dev && target_st.st_ino == source_st.st_ino) return true;
  // The old target stays until the new one is complete.
  std::string temporary = LinkBeside(source, target);
  if (!temporary.empty()) {
    if (rename(temporary.c_str(), target.c_str()) == 0) return true;
    // The rename failed: the old target is still in place and only the extra link has to go.
    unlink(temporary.c_str());
    return false;
  }
  return CopyFile(*this, source, target, TemporaryNameBeside(target));
}

// Differs from the default of FileSystem in that it keeps the mode, tries to keep the owner, and
// syncs the new file before reporting success. The source is opened and checked before the old
// target is removed, so a missing source costs nothing.
bool PosixPlatform::CopyToNew(std::string_view from, std::string_view to) {
  ahead_.Stop();
  const std::string source = MapToHostPath(from);
  const MappedPath target_mapped = paths_.MapFound(to);
  const std::string& target = target_mapped.host;
  // O_NONBLOCK keeps a FIFO without a writer from holding the open; the type is checked on the
  // descriptor.
  int in = open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (!Noted(in >= 0)) return false;
  struct stat st;
  if (!Noted(fstat(in, &st) == 0) || !S_ISREG(st.st_mode)) {
    // For a source that is not regular fstat succeeded and cleared the text, so a reason is
    // supplied here.
    if (last_error_.empty()) last_error_ = std::strerror(EINVAL);
    close(in);
    return false;
  }
  struct stat stale = target_mapped.st;
  // A failed removal is not reported here: the exclusive open below then fails and gives the
  // reason. A directory is left alone.
  if ((target_mapped.found || (target_mapped.missing == 0 && lstat(target.c_str(), &stale) == 0)) &&
      !S_ISDIR(stale.st_mode) && unlink(target.c_str()) == 0) {
    paths_.NoteGone(target);
  }
  // Open to the owner only until the mode of the original is set below.
  int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (!Noted(out >= 0)) {
    close(in);
    return false;
  }
  paths_.NoteMade(target);
  // The copy replaces the original: it keeps its owner when we may give it.
  (void)!fchown(out, st.st_uid, st.st_gid);
  bool ok = fchmod(out, st.st_mode & 0777) == 0 && CopyBytes(in, [&](std::string_view bytes) {
              return WriteAll(out, bytes.data(), bytes.size());
            });
  ok = ok && fsync(out) == 0;
  // close comes first so that it runs after a failed copy too; it can also report a late write
  // error.
  ok = close(out) == 0 && ok;
  (void)Noted(ok);
  // Only after Noted, since this close and the unlink below may change errno.
  close(in);
  if (!ok && unlink(target.c_str()) == 0) paths_.NoteGone(target);
  return ok;
}

namespace {

// Holds the bytes in memory, for files that are not mapped.
class StringWholeFile : public WholeFile {
 public:
  explicit StringWholeFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string_view bytes() const override { return bytes_; }

 private:
  std::string bytes_;
};

// Mapped pages come straight from the page cache: no copy, and only the
// pages in use count as the process's memory.
class MappedWholeFile : public WholeFile {
 public:
  // Takes over a successful mapping; SIZE is the length it was made with, as munmap needs it.
  MappedWholeFile(void* data, size_t size) : data_(data), size_(size) {}
  ~MappedWholeFile() override { munmap(data_, size_); }
  std::string_view bytes() const override {
    return std::string_view(static_cast<const char*>(data_), size_);
  }
  // The mapping is private and never written, so a page read again is read
  // back from the file.
  void ReleaseBefore(size_t end) const override {
    // Rounds up to whole pages, which works because the page size is a power of two: with
    // 4096-byte pages, 5000 becomes 9095 and then 8192. The limit to size_ comes first, so the
    // result stays within the last mapped page.
    end = (std::min(end, size_) + page_ - 1) & ~(page_ - 1);
    if (end > 0) (void)madvise(data_, end, MADV_DONTNEED);
  }

 private:
  void* data_;
  size_t size_;
  size_t page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
};

}  // namespace

std::unique_ptr<WholeFile> PosixPlatform::OpenWholeFile(std::string_view path) {
  int fd = OpenForReading(path);
  if (fd < 0) return nullptr;
  struct stat st;
  void* data = MAP_FAILED;
  // mmap rejects a length of 0. A file that gives its size as 0 but has content is still read to
  // its end below.
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    data = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  if (data == MAP_FAILED) {
    // Empty files, and those that cannot be mapped, are read the ordinary way.
    PosixInputFile file(fd);
    // The input file owns the descriptor from here, so both ways out of this block close it.
    std::string bytes;
    std::array<char, 65536> chunk;
    for (;;) {
      std::optional<size_t> got = file.Read(chunk);
      if (!Noted(got.has_value())) return nullptr;
      if (*got == 0) break;
      bytes.append(chunk.data(), *got);
    }
    return std::make_unique<StringWholeFile>(std::move(bytes));
  }
  // The mapping stays valid without the descriptor.
  close(fd);
  return std::make_unique<MappedWholeFile>(data, static_cast<size_t>(st.st_size));
}

// Uses a listing read ahead when there is one for this host path and otherwise reads the directory
// now. Either way the times are converted here, and the names go to paths_ so that later lookups
// can use them.
std::optional<std::vector<DirEntry>> PosixPlatform::ListDirectory(std::string_view dir) {
  std::string host = MapToHostPath(dir);
  std::optional<RawListing> raw = ahead_.Take(host);
  if (raw) {
    // No call was made here, but the text of an older failure must not remain.
    Noted(true);
  } else {
    int dir_fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!Noted(dir_fd >= 0)) return std::nullopt;
    raw = ReadRawListing(dir_fd);
    if (!raw) return std::nullopt;
  }
  // Converted once the directory is read: between the stat calls the
  // cache's lines go cold.
  local_times_.CheckZone();
  for (size_t i = 0; i < raw->entries.size(); ++i) {
    // The times in mtimes belong to the entries of the same index.
    const DosDateTime when = local_times_.ConvertToDos(raw->mtimes[i]);
    raw->entries[i].write_date = when.date;
    raw->entries[i].write_time = when.time;
  }
  if (raw->names_fit) paths_.NoteListing(dir, host, std::move(raw->names));
  return std::move(raw->entries);
}

void PosixPlatform::ExpectListings(std::span<const std::string> dirs) {
  const unsigned cores = std::thread::hardware_concurrency();
  // One core is left for the caller: 4 cores allow 3 threads, or kThreadsAhead if that is less.
  // hardware_concurrency may return 0 for unknown, which gives no threads.
  const unsigned threads = cores <= 1 ? 0 : std::min(cores - 1, kThreadsAhead);
  if (threads == 0 || dirs.size() < 2) return;
  std::vector<std::string> hosts;
  hosts.reserve(dirs.size());
  // Mapped the same way as in ListDirectory, which asks for the finished listing by its host path.
  for (const std::string& dir : dirs) hosts.push_back(MapToHostPath(dir));
  ahead_.Start(hosts, threads);
}

void PosixPlatform::EndExpectedListings() { ahead_.Stop(); }

std::optional<DosDateTime> PosixPlatform::GetFileTime(std::string_view path) {
  struct stat st;
  if (!StatOf(paths_.MapFound(path), st)) return std::nullopt;
  // The modification time in local time, with an odd second rounded down by the format.
  return PackedMtime(st);
}

bool PosixPlatform::SetFileTime(std::string_view path, DosDateTime when) {
  ahead_.Stop();
  LocalTime t = UnpackDosDateTime(when);
  struct tm tm = {};
  // struct tm counts years from 1900 and months from 0, so June 1995 is 95 and 5. mktime carries
  // fields that are out of range: a zero date, with month 0 and day 0, becomes 1979-11-30.
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // The packed time does not say whether summer time applied; -1 lets mktime decide from the
  // zone's rules.
  tm.tm_isdst = -1;
  time_t seconds = mktime(&tm);
  if (seconds == static_cast<time_t>(-1)) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = seconds;
  times[1].tv_nsec = 0;
  return Noted(utimensat(AT_FDCWD, MapToHostPath(path).c_str(), times, 0) == 0);
}

std::string PosixPlatform::CurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) {
      // Cuts the buffer at the terminating zero, so the string has the path's own length.
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    // ERANGE means the buffer was too small, and it is doubled; any other error gives an empty
    // string.
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

bool PosixPlatform::EnterDirectory(std::string_view path) {
  ahead_.Stop();
  // Kept listings may be keyed by paths relative to the old directory.
  paths_.ForgetListings();
  return Noted(chdir(MapToHostPath(path).c_str()) == 0);
}

std::string PosixPlatform::HostPath(std::string_view path) {
  std::string host = MapToHostPath(path);
  if (host.starts_with('/')) return host;
  std::string cwd = CurrentDirectory();
  // Without a current directory the relative path is the best there is.
  if (cwd.empty()) return host;
  if (host == "." || host == "./") return cwd;
  // In /bbs, "./files/a" becomes /bbs/files/a and not /bbs/./files/a.
  if (host.starts_with("./")) host.erase(0, 2);
  // The root directory already ends in '/', and a second one would give "//files".
  if (cwd.back() != '/') cwd += '/';
  return cwd + host;
}

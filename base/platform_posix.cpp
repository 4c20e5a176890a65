#include "base/platform_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <limits>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "base/ascii.h"

namespace {

bool Exists(const std::string& host_path) {
  struct stat st;
  return lstat(host_path.c_str(), &st) == 0;
}

// What identifies a directory's entries: any entry added, removed or renamed
// moves its modification and change times.
struct DirectoryStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime = {};
  struct timespec ctime = {};
};

DirectoryStamp StampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

bool SameStamp(const DirectoryStamp& a, const DirectoryStamp& b) {
  return a.dev == b.dev && a.ino == b.ino && a.mtime.tv_sec == b.mtime.tv_sec &&
         a.mtime.tv_nsec == b.mtime.tv_nsec && a.ctime.tv_sec == b.ctime.tv_sec &&
         a.ctime.tv_nsec == b.ctime.tv_nsec;
}

// The names of the directory whose case was looked up last: a listing of a
// large directory costs far more than a stat, and names spelt otherwise
// than on disk are looked up again and again in one directory.
// The names are kept while the directory's stamp is what it was, and for a
// second at most. A directory changed in the last seconds is listed again
// at every look: another change within the same tick of the file system's
// clock would leave its stamp as it was.
struct ListedNames {
  std::string dir;
  DirectoryStamp stamp;
  std::chrono::steady_clock::time_point taken;
  std::vector<std::string> names;
  bool valid = false;     // kept for later looks
  bool complete = false;  // the names of `dir` at `stamp`
};

thread_local ListedNames listed;

// Board paths whose host paths HoldNames looked up, and while it does so,
// whether a listing it takes serves the next name too.
thread_local std::vector<std::pair<std::string, std::string>> held;
thread_local bool holding = false;

constexpr std::chrono::seconds kListedNamesLife{1};

bool StatDirectory(const std::string& dir, DirectoryStamp& stamp) {
  struct stat st;
  if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  stamp = StampOf(st);
  return true;
}

bool ListedNamesHold(const std::string& dir, const DirectoryStamp& stamp) {
  if (!listed.complete || listed.dir != dir || !SameStamp(listed.stamp, stamp)) return false;
  return holding ||
         (listed.valid && std::chrono::steady_clock::now() - listed.taken < kListedNamesLife);
}

// Reads DIR's names into `listed`; they are kept for later looks only when
// the directory has not changed lately.
bool ListNames(const std::string& dir) {
  listed.valid = false;
  listed.complete = false;
  int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return false;
  }
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return false;
  }
  listed.names.clear();
  // The stamp is taken before the entries are read: a change while they are
  // read moves it, and the next look lists again.
  listed.stamp = StampOf(st);
  listed.taken = std::chrono::steady_clock::now();
  while (struct dirent* e = readdir(d)) listed.names.emplace_back(e->d_name);
  closedir(d);
  listed.dir = dir;
  listed.complete = true;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  auto settled = [&](const struct timespec& t) {
    return t.tv_sec < now.tv_sec - 2 || (t.tv_sec == now.tv_sec - 2 && t.tv_nsec < now.tv_nsec);
  };
  listed.valid = settled(st.st_mtim) && settled(st.st_ctim);
  return true;
}

// The first name in DIR equal to NAME ignoring ASCII case, in byte order.
std::optional<std::string> FindCaseVariant(const std::string& dir, std::string_view name) {
  DirectoryStamp stamp;
  if (!StatDirectory(dir, stamp)) return std::nullopt;
  if (!ListedNamesHold(dir, stamp) && !ListNames(dir)) return std::nullopt;
  const std::string* best = nullptr;
  for (const std::string& candidate : listed.names) {
    if (EqualsIgnoringCase(candidate, name) && (!best || candidate < *best)) best = &candidate;
  }
  if (!best) return std::nullopt;
  return *best;
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

LocalTime ToLocalTime(time_t when) {
  struct tm tm;
  if (!localtime_r(&when, &tm)) {
    LocalTime out_of_range;
    out_of_range.year = when < 0 ? 1900 : 9999;
    return out_of_range;
  }
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  return t;
}

DosDateTime PackedMtime(const struct stat& st) { return PackDosDateTime(ToLocalTime(st.st_mtime)); }

// Days since 1970-01-01 to a proleptic Gregorian date.
void CivilFromDays(int64_t days, LocalTime& t) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  t.year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  t.month = static_cast<int>(month);
  t.day = static_cast<int>(day);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

LocalTime ByOffset(time_t when, int64_t offset) {
  const int64_t local = static_cast<int64_t>(when) + offset;
  const int64_t days = FloorDiv(local, 86400);
  const int64_t rest = local - days * 86400;
  LocalTime t;
  CivilFromDays(days, t);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

bool SameTime(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

// The offset by which `when` converts, when plain arithmetic with it gives
// what localtime_r gives.
std::optional<int64_t> PlainOffset(time_t when) {
  struct tm tm;
  if (!localtime_r(&when, &tm)) return std::nullopt;
  const int64_t offset = tm.tm_gmtoff;
  if (!SameTime(ByOffset(when, offset), ToLocalTime(when))) return std::nullopt;
  return offset;
}

class PosixInputFile : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}
  ~PosixInputFile() override { close(fd_); }

  std::optional<size_t> Read(std::span<char> buffer) override {
    for (;;) {
      ssize_t n = read(fd_, buffer.data(), buffer.size());
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) return std::nullopt;
    }
  }

  std::optional<uint64_t> Size() override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
  }

  bool Seek(uint64_t offset) override {
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
    return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
  }

 private:
  int fd_;
};

class PosixOutputFile : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) (void)Close();
  }

  bool Write(std::string_view bytes) override {
    if (fd_ < 0 || failed_) return false;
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
    buffer_.clear();
    return Check(ok);
  }

  bool Sync() override {
    if (!Flush()) return false;
    return Check(fsync(fd_) == 0);
  }

  bool Close() override {
    if (fd_ < 0) return !failed_;
    bool ok = Flush();
    if (close(fd_) != 0) ok = false;
    fd_ = -1;
    return Check(ok);
  }

  std::string ErrorText() const override { return error_text_; }

 private:
  static constexpr size_t kBufferSize = 65536;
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

int OpenCapture(const std::string& board_path, bool append) {
  if (board_path.empty()) return -1;
  std::string host = MapToHostPath(board_path);
  int flags = O_RDWR | O_CREAT | O_CLOEXEC | (append ? O_APPEND : 0);
  return open(host.c_str(), flags, 0666);
}

bool CopyFile(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0) {
    close(in);
    return false;
  }
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = true;
  std::array<char, 65536> chunk;
  for (;;) {
    ssize_t n = read(in, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!WriteAll(out, chunk.data(), static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  close(in);
  if (ok && fsync(out) != 0) ok = false;
  if (close(out) != 0) ok = false;
  if (!ok) unlink(to.c_str());
  return ok;
}

// A name beside TARGET that nothing else uses, for putting a file in place by rename.
std::string TemporaryNameBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    std::string name = target + ".~" + std::to_string(getpid()) + "-" +
                       std::to_string(counter.fetch_add(1));
    if (!Exists(name)) return name;
  }
}

}  // namespace

std::string MapToHostPath(std::string_view board_path) {
  for (const auto& [board, host] : held) {
    if (board == board_path) return host;
  }
  std::string_view rest = board_path;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    rest.remove_prefix(2);
  }
  auto is_sep = [](char c) { return c == '\\' || c == '/'; };
  const bool absolute = !rest.empty() && is_sep(rest.front());
  const bool trailing = !rest.empty() && is_sep(rest.back());

  std::string host = absolute ? "/" : "";
  // Most paths are written as they are on disk: one stat instead of one per
  // component. WHOLE is what the walk below builds when nothing differs.
  std::string whole = host;
  for (char c : rest) {
    if (!is_sep(c)) {
      whole += c;
    } else if (!whole.empty() && whole.back() != '/') {
      whole += '/';
    }
  }
  if (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  if (!whole.empty() && Exists(whole)) {
    if (trailing && whole.back() != '/') whole += '/';
    return whole;
  }
  bool lookup = true;  // false once a directory on the way is missing
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && is_sep(rest[i])) ++i;
    size_t start = i;
    while (i < rest.size() && !is_sep(rest[i])) ++i;
    if (start == i) break;
    std::string_view name = rest.substr(start, i - start);
    std::string as_written = JoinHost(host, name);
    if (lookup && name != "." && name != ".." && !Exists(as_written)) {
      if (std::optional<std::string> variant = FindCaseVariant(host, name)) {
        as_written = JoinHost(host, *variant);
      } else {
        lookup = false;
      }
    }
    host = std::move(as_written);
  }
  if (host.empty()) return ".";
  if (trailing && host.back() != '/') host += '/';
  return host;
}

PosixPlatform::PosixPlatform() : start_(std::chrono::steady_clock::now()) {
  // A file-size limit must fail the write (EFBIG), not kill the run.
  std::signal(SIGXFSZ, SIG_IGN);
}

std::unique_ptr<InputFile> PosixPlatform::OpenRead(std::string_view path) {
  std::string host = MapToHostPath(path);
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<PosixInputFile>(fd);
}

std::unique_ptr<OutputFile> PosixPlatform::OpenWrite(std::string_view path, WriteMode mode) {
  std::string host = MapToHostPath(path);
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  switch (mode) {
    case WriteMode::kTruncate: flags |= O_TRUNC; break;
    case WriteMode::kAppend: flags |= O_APPEND; break;
    case WriteMode::kCreateNew: flags |= O_EXCL; break;
  }
  int fd = open(host.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixOutputFile>(fd);
}

bool PosixPlatform::FileExists(std::string_view path) {
  struct stat st;
  return stat(MapToHostPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool PosixPlatform::DirectoryExists(std::string_view path) {
  struct stat st;
  return stat(MapToHostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> PosixPlatform::FileSize(std::string_view path) {
  struct stat st;
  if (stat(MapToHostPath(path).c_str(), &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

bool PosixPlatform::RemoveFile(std::string_view path) {
  std::string host = MapToHostPath(path);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
    (void)chmod(host.c_str(), (st.st_mode & 07777) | S_IWUSR);
  }
  return unlink(host.c_str()) == 0;
}

bool PosixPlatform::RenameFile(std::string_view from, std::string_view to) {
  return rename(MapToHostPath(from).c_str(), MapToHostPath(to).c_str()) == 0;
}

namespace {

class PosixFileLock : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { close(fd_); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<FileLock> PosixPlatform::TryLockFile(std::string_view path,
                                                     LockFailure& failure) {
  std::string host = MapToHostPath(path);
  // Close-on-exec, so an archiver we start does not keep the lock alive.
  int fd = open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    failure = LockFailure::kCannotOpen;
    return nullptr;
  }
  int r;
  do {
    r = flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    failure = errno == EWOULDBLOCK ? LockFailure::kBusy : LockFailure::kCannotOpen;
    close(fd);
    return nullptr;
  }
  failure = LockFailure::kNone;
  return std::make_unique<PosixFileLock>(fd);
}

void PosixPlatform::HoldNames(std::span<const std::string_view> paths) {
  held.clear();
  // Only names kept for later looks, or listed from here on, serve the hold.
  if (!listed.valid) listed.complete = false;
  std::vector<std::pair<std::string, std::string>> found;
  struct Holding {
    Holding() { holding = true; }
    ~Holding() { holding = false; }
  };
  {
    Holding scope;
    for (std::string_view path : paths) found.emplace_back(std::string(path), MapToHostPath(path));
  }
  held = std::move(found);
}

void PosixPlatform::ReleaseNames() { held.clear(); }

bool PosixPlatform::LinkOrCopy(std::string_view from, std::string_view to) {
  std::string source = MapToHostPath(from);
  std::string target = MapToHostPath(to);
  struct stat source_st;
  if (stat(source.c_str(), &source_st) != 0 || !S_ISREG(source_st.st_mode)) return false;
  struct stat target_st;
  if (lstat(target.c_str(), &target_st) != 0) {
    return link(source.c_str(), target.c_str()) == 0 || CopyFile(source, target);
  }
  if (target_st.st_dev == source_st.st_dev && target_st.st_ino == source_st.st_ino) return true;
  // The old target stays until the new one is complete.
  std::string temporary = TemporaryNameBeside(target);
  if (link(source.c_str(), temporary.c_str()) != 0 && !CopyFile(source, temporary)) return false;
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

namespace {

// Mapped pages come straight from the page cache: no copy, and the faults
// are taken in one go.
class MappedWholeFile : public WholeFile {
 public:
  MappedWholeFile(void* data, size_t size) : data_(data), size_(size) {}
  ~MappedWholeFile() override { munmap(data_, size_); }
  std::string_view bytes() const override {
    return std::string_view(static_cast<const char*>(data_), size_);
  }

 private:
  void* data_;
  size_t size_;
};

}  // namespace

std::unique_ptr<WholeFile> PosixPlatform::OpenWholeFile(std::string_view path) {
  const std::string host = MapToHostPath(path);
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  void* data = MAP_FAILED;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    data = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                fd, 0);
  }
  close(fd);
  // Empty and special files are read the ordinary way.
  if (data == MAP_FAILED) return Platform::OpenWholeFile(path);
  return std::make_unique<MappedWholeFile>(data, static_cast<size_t>(st.st_size));
}

void LocalTimeCache::CheckZone() {
  const char* tz = std::getenv("TZ");
  if (zone_known_ && (tz != nullptr) == zone_set_ && (!tz || zone_ == tz)) return;
  zone_known_ = true;
  zone_set_ = tz != nullptr;
  zone_ = tz ? tz : "";
  slots_.fill(Slot{});
}

LocalTimeCache::Slot& LocalTimeCache::Lookup(int64_t hour) {
  Slot& slot = slots_[static_cast<uint64_t>(hour) % slots_.size()];
  if (slot.hour == hour) return slot;
  slot.hour = hour;
  slot.by_offset = false;
  const int64_t first = hour * 3600;
  if (first < std::numeric_limits<time_t>::min() ||
      first > std::numeric_limits<time_t>::max() - 3599) {
    return slot;
  }
  std::optional<int64_t> at_first = PlainOffset(static_cast<time_t>(first));
  std::optional<int64_t> at_last = PlainOffset(static_cast<time_t>(first + 3599));
  if (at_first && at_last && *at_first == *at_last) {
    slot.offset = *at_first;
    slot.by_offset = true;
  }
  return slot;
}

LocalTime LocalTimeCache::Convert(time_t when) {
  const Slot& slot = Lookup(FloorDiv(static_cast<int64_t>(when), 3600));
  return slot.by_offset ? ByOffset(when, slot.offset) : ToLocalTime(when);
}

std::optional<std::vector<DirEntry>> PosixPlatform::ListDirectory(std::string_view dir) {
  std::string host = MapToHostPath(dir);
  int dir_fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return std::nullopt;
  DIR* d = fdopendir(dir_fd);
  if (!d) {
    close(dir_fd);
    return std::nullopt;
  }
  local_times_.CheckZone();
  // Every name is folded once, and the sort moves indices, not entries.
  std::vector<DirEntry> found;
  std::vector<std::string> folded;
  found.reserve(256);
  folded.reserve(256);
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    struct stat st;
    if (fstatat(dir_fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    DirEntry& entry = found.emplace_back();
    entry.name = e->d_name;
    entry.attributes = static_cast<uint8_t>(0x20 | ((st.st_mode & S_IWUSR) ? 0 : 0x01));
    DosDateTime when = PackDosDateTime(local_times_.Convert(st.st_mtime));
    entry.write_date = when.date;
    entry.write_time = when.time;
    entry.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    std::string& key = folded.emplace_back(entry.name);
    for (char& c : key) c = AsciiLower(c);
  }
  closedir(d);
  std::vector<uint32_t> order(found.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (int c = folded[a].compare(folded[b]); c != 0) return c < 0;
    return found[a].name < found[b].name;
  });
  std::vector<DirEntry> entries;
  entries.reserve(found.size());
  for (uint32_t i : order) entries.push_back(std::move(found[i]));
  return entries;
}

std::optional<DosDateTime> PosixPlatform::GetFileTime(std::string_view path) {
  struct stat st;
  if (stat(MapToHostPath(path).c_str(), &st) != 0) return std::nullopt;
  return PackedMtime(st);
}

bool PosixPlatform::SetFileTime(std::string_view path, DosDateTime when) {
  LocalTime t = UnpackDosDateTime(when);
  struct tm tm = {};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  time_t seconds = mktime(&tm);
  if (seconds == static_cast<time_t>(-1)) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = seconds;
  times[1].tv_nsec = 0;
  return utimensat(AT_FDCWD, MapToHostPath(path).c_str(), times, 0) == 0;
}

int PosixPlatform::RunCommand(std::string_view line, std::string_view work_dir,
                              const CommandCapture& capture) {
  FlushStdout();
  const std::string command(line);
  const std::string dir = work_dir.empty() ? std::string() : MapToHostPath(work_dir);
  const int out_fd = OpenCapture(capture.stdout_path, capture.stdout_append);
  const int err_fd = OpenCapture(capture.stderr_path, capture.stderr_append);
  auto close_captures = [&] {
    if (out_fd >= 0) close(out_fd);
    if (err_fd >= 0) close(err_fd);
  };

  // The child reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    close_captures();
    return -1;
  }
  pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    close_captures();
    return -1;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
    if (err_fd >= 0) dup2(err_fd, STDERR_FILENO);
    if (!dir.empty()) (void)chdir(dir.c_str());
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  close(report[1]);
  close_captures();
  int exec_error = 0;
  ssize_t got;
  do {
    got = read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (got > 0) {
    errno = exec_error;
    return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string PosixPlatform::CurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) {
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

void PosixPlatform::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec wait;
  wait.tv_sec = milliseconds / 1000;
  wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

LocalTime PosixPlatform::Now() { return ToLocalTime(time(nullptr)); }

int64_t PosixPlatform::SecondsNow() { return static_cast<int64_t>(time(nullptr)); }

uint32_t PosixPlatform::HundredthsSinceStart() {
  auto elapsed = std::chrono::steady_clock::now() - start_;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 10);
}

void PosixPlatform::WriteStdout(std::string_view bytes) {
  (void)WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void PosixPlatform::FlushStdout() { std::fflush(stdout); }

bool PosixPlatform::StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool PosixPlatform::TerminalIsUtf8() {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  if (!locale) return false;
  std::string lowered;
  for (const char* p = locale; *p; ++p) lowered += AsciiLower(*p);
  return lowered.find("utf-8") != std::string::npos || lowered.find("utf8") != std::string::npos;
}

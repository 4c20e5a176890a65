#include "base/platform_posix_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "base/ascii.h"
#include "base/board_path.h"
#include "base/platform_posix_util.h"

namespace {

constexpr std::chrono::seconds kListedNamesLife{1};

bool Exists(const std::string& host_path) {
  struct stat st;
  return lstat(host_path.c_str(), &st) == 0;
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// The next name of a folded path from I on, empty at the end.
std::string_view NextComponent(std::string_view folded, size_t& i) {
  while (i < folded.size() && folded[i] == '/') ++i;
  const size_t start = i;
  while (i < folded.size() && folded[i] != '/') ++i;
  return folded.substr(start, i - start);
}

}  // namespace

HostPaths::DirectoryStamp HostPaths::StampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

bool HostPaths::SameStamp(const DirectoryStamp& a, const DirectoryStamp& b) {
  return a.dev == b.dev && a.ino == b.ino && a.mtime.tv_sec == b.mtime.tv_sec &&
         a.mtime.tv_nsec == b.mtime.tv_nsec && a.ctime.tv_sec == b.ctime.tv_sec &&
         a.ctime.tv_nsec == b.ctime.tv_nsec;
}

bool HostPaths::StatDirectory(const std::string& dir, DirectoryStamp& stamp) {
  struct stat st;
  if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  stamp = StampOf(st);
  return true;
}

bool HostPaths::ListedNamesHold(const std::string& dir, const DirectoryStamp& stamp) const {
  if (!listed_.complete || listed_.dir != dir || !SameStamp(listed_.stamp, stamp)) return false;
  return holding_ ||
         (listed_.valid && std::chrono::steady_clock::now() - listed_.taken < kListedNamesLife);
}

// Reads DIR's names into `listed_`; they are kept for later looks only when
// the directory has not changed lately.
bool HostPaths::ListNames(const std::string& dir) {
  listed_.valid = false;
  listed_.complete = false;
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
  listed_.names.clear();
  // The stamp is taken before the entries are read: a change while they are
  // read moves it, and the next look lists again.
  listed_.stamp = StampOf(st);
  listed_.taken = std::chrono::steady_clock::now();
  while (struct dirent* e = readdir(d)) listed_.names.emplace_back(e->d_name);
  closedir(d);
  listed_.dir = dir;
  listed_.complete = true;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  auto settled = [&](const struct timespec& t) {
    return t.tv_sec < now.tv_sec - 2 || (t.tv_sec == now.tv_sec - 2 && t.tv_nsec < now.tv_nsec);
  };
  listed_.valid = settled(st.st_mtim) && settled(st.st_ctim);
  return true;
}

// The first name in DIR equal to NAME ignoring ASCII case, in byte order.
std::optional<std::string> HostPaths::FindCaseVariant(const std::string& dir,
                                                      std::string_view name) {
  DirectoryStamp stamp;
  if (!StatDirectory(dir, stamp)) return std::nullopt;
  if (!ListedNamesHold(dir, stamp) && !ListNames(dir)) return std::nullopt;
  const std::string* best = nullptr;
  for (const std::string& candidate : listed_.names) {
    if (EqualsIgnoringCase(candidate, name) && (!best || candidate < *best)) best = &candidate;
  }
  if (!best) return std::nullopt;
  return *best;
}

const std::string* HostPaths::HeldHostPath(std::string_view board_path) const {
  for (const auto& [board, host] : held_) {
    if (board == board_path) return &host;
  }
  return nullptr;
}

// Each name of FOLDED that does not exist as written takes the spelling of
// its first case variant; once a directory on the way is missing, the rest
// keep theirs.
std::string HostPaths::WalkByCase(std::string_view folded) {
  std::string host = !folded.empty() && folded.front() == '/' ? "/" : "";
  bool lookup = true;
  size_t i = 0;
  for (std::string_view name = NextComponent(folded, i); !name.empty();
       name = NextComponent(folded, i)) {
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
  return host;
}

std::string HostPaths::Map(std::string_view board_path) {
  if (const std::string* host = HeldHostPath(board_path)) return *host;
  std::string host = FoldBoardPath(board_path);
  // Most paths are written as they are on disk: one stat instead of one per
  // name.
  if (host.empty() || !Exists(host)) host = WalkByCase(host);
  if (host.empty()) return ".";
  if (EndsInBoardSeparator(board_path) && host.back() != '/') host += '/';
  return host;
}

void HostPaths::Hold(std::span<const std::string_view> paths) {
  held_.clear();
  // Only names kept for later looks, or listed from here on, serve the hold.
  if (!listed_.valid) listed_.complete = false;
  std::vector<std::pair<std::string, std::string>> found;
  holding_ = true;
  for (std::string_view path : paths) found.emplace_back(std::string(path), Map(path));
  holding_ = false;
  held_ = std::move(found);
}

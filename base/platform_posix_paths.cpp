#include "base/platform_posix_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "base/ascii.h"
#include "base/board_path.h"
#include "base/platform_posix_util.h"

namespace {

constexpr std::chrono::seconds kListedNamesLife{1};

std::string JoinHost(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void Erase(std::vector<std::string>& names, std::string_view name) {
  auto it = std::find(names.begin(), names.end(), name);
  if (it != names.end()) names.erase(it);
}

// Splits a path at its last '/': the directory ("/" for the root, empty for
// none) and the name.
std::pair<std::string_view, std::string_view> SplitLast(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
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
  ++lookup_listings_;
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

std::vector<uint32_t>::const_iterator HostPaths::KnownNames::FirstFolded(
    std::string_view name) const {
  const std::string key = AsciiLowered(name);
  // Whether the name at OFFSET folds to below KEY, without measuring it first.
  auto below = [&](uint32_t offset, const std::string& folded) {
    const char* s = names.data() + offset;
    for (size_t i = 0; i < folded.size(); ++i) {
      const auto c = static_cast<unsigned char>(AsciiLower(s[i]));
      const auto k = static_cast<unsigned char>(folded[i]);
      if (c != k) return c < k;
    }
    return false;
  };
  return std::lower_bound(in_order.begin(), in_order.end(), key, below);
}

bool HostPaths::KnownNames::Listed(std::string_view name) const {
  for (auto it = FirstFolded(name); it != in_order.end() && EqualsIgnoringCase(At(*it), name);
       ++it) {
    if (At(*it) == name) return true;
  }
  return false;
}

bool HostPaths::KnownNames::Has(std::string_view name) const {
  return Contains(added, name) || (Listed(name) && !Contains(removed, name));
}

std::string_view HostPaths::KnownNames::Spelling(std::string_view name) const {
  if (Contains(added, name)) return name;
  std::string_view best;
  // The variants are in byte order: the first one not removed is the first.
  for (auto it = FirstFolded(name); it != in_order.end() && EqualsIgnoringCase(At(*it), name);
       ++it) {
    const std::string_view candidate = At(*it);
    if (Contains(removed, candidate)) continue;
    if (candidate == name) return name;
    if (best.empty()) best = candidate;
  }
  for (const std::string& candidate : added) {
    if (EqualsIgnoringCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  return best.empty() ? name : best;
}

void HostPaths::NoteListing(std::string_view board_dir, std::string host_dir,
                            DirectoryNames names) {
  if (host_dir.size() > 1 && host_dir.back() == '/') host_dir.pop_back();
  KnownNames known;
  known.names = std::move(names.names);
  known.in_order = std::move(names.in_order);
  known.added = std::move(names.others);
  known_by_board_[FoldBoardPath(board_dir)] = host_dir;
  known_[std::move(host_dir)] = std::move(known);
}

const HostPaths::KnownNames* HostPaths::KnownDirectoryOf(
    std::string_view folded, std::string_view& name, const std::string*& host_dir) const {
  if (known_.empty()) return nullptr;
  auto [dir, last] = SplitLast(folded);
  if (last.empty() || last == "." || last == "..") return nullptr;
  auto board = known_by_board_.find(std::string(dir));
  if (board == known_by_board_.end()) return nullptr;
  auto known = known_.find(board->second);
  if (known == known_.end()) return nullptr;
  name = last;
  host_dir = &known->first;
  return &known->second;
}

HostPaths::KnownNames* HostPaths::KnownByHost(const std::string& host_path,
                                              std::string_view& name) {
  if (known_.empty()) return nullptr;
  auto [dir, last] = SplitLast(host_path);
  if (last.empty()) return nullptr;
  auto known = known_.find(std::string(dir));
  if (known == known_.end()) return nullptr;
  name = last;
  return &known->second;
}

void HostPaths::NoteMade(const std::string& host_path) {
  std::string_view name;
  KnownNames* known = KnownByHost(host_path, name);
  if (!known) return;
  if (Contains(known->removed, name)) {
    Erase(known->removed, name);
  } else if (!known->Listed(name) && !Contains(known->added, name)) {
    known->added.emplace_back(name);
  }
}

void HostPaths::NoteGone(const std::string& host_path) {
  std::string_view name;
  KnownNames* known = KnownByHost(host_path, name);
  if (!known) return;
  if (Contains(known->added, name)) {
    Erase(known->added, name);
  } else if (known->Listed(name) && !Contains(known->removed, name)) {
    known->removed.emplace_back(name);
  }
}

void HostPaths::ForgetListings() {
  known_.clear();
  known_by_board_.clear();
}

bool HostPaths::KnownMissing(const std::string& host_path) const {
  if (known_.empty()) return false;
  auto [dir, last] = SplitLast(host_path);
  auto known = known_.find(std::string(dir));
  return known != known_.end() && !last.empty() && !known->second.Has(last);
}

// Each name of FOLDED that does not exist as written takes the spelling of
// its first case variant; once a directory on the way is missing, the rest
// keep theirs. The whole of FOLDED is known to be missing as written. MAPPED
// gets the lstat of the last name when it is found as written.
std::string HostPaths::WalkByCase(std::string_view folded, MappedPath& mapped) {
  std::string host = !folded.empty() && folded.front() == '/' ? "/" : "";
  bool lookup = true;
  size_t i = 0;
  for (std::string_view name = NextComponent(folded, i); !name.empty();
       name = NextComponent(folded, i)) {
    std::string as_written = JoinHost(host, name);
    const bool last = i >= folded.size();
    if (lookup && name != "." && name != "..") {
      struct stat st;
      if (!(last && as_written == folded) && lstat(as_written.c_str(), &st) == 0) {
        if (last) {
          mapped.found = true;
          mapped.st = st;
        }
      } else if (std::optional<std::string> variant = FindCaseVariant(host, name)) {
        as_written = JoinHost(host, *variant);
      } else {
        lookup = false;
      }
    }
    host = std::move(as_written);
  }
  return host;
}

MappedPath HostPaths::MapFound(std::string_view board_path) {
  MappedPath mapped;
  if (const std::string* host = HeldHostPath(board_path)) {
    mapped.host = *host;
    return mapped;
  }
  std::string folded = FoldBoardPath(board_path);
  std::string_view name;
  const std::string* host_dir = nullptr;
  if (const KnownNames* known = KnownDirectoryOf(folded, name, host_dir)) {
    mapped.host = JoinHost(*host_dir, known->Spelling(name));
  } else if (!folded.empty() && lstat(folded.c_str(), &mapped.st) == 0) {
    // Most paths are written as they are on disk: one stat instead of one
    // per name.
    mapped.found = true;
    mapped.host = std::move(folded);
  } else {
    const int error = errno;
    mapped.host = WalkByCase(folded, mapped);
    if (!mapped.found && !folded.empty() && mapped.host == folded) mapped.missing = error;
  }
  if (mapped.host.empty()) {
    mapped.host.push_back('.');
    return mapped;
  }
  if (EndsInBoardSeparator(board_path) && mapped.host.back() != '/') mapped.host += '/';
  return mapped;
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

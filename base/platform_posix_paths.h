#pragma once
// Board paths to host paths on a case-sensitive file system, and the names
// the case lookups keep between calls.

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HostPaths {
 public:
  // Maps a board path to a host path: '\' and '/' separate, a drive letter
  // is dropped, and every component that does not exist as written is
  // looked up ignoring ASCII case (the first match in byte order of the
  // names); a component with no match keeps its spelling, so a file about to
  // be created takes the name of an existing case variant when there is one.
  // A relative path stays relative to the current directory.
  std::string Map(std::string_view board_path);

  // Maps PATHS at once and keeps their host paths until Release; a listing
  // taken on the way serves the paths after it too.
  void Hold(std::span<const std::string_view> paths);
  void Release() { held_.clear(); }

 private:
  // What identifies a directory's entries: any entry added, removed or
  // renamed moves its modification and change times.
  struct DirectoryStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {};
    struct timespec ctime = {};
  };

  // The names of the directory whose case was looked up last: a listing of
  // a large directory costs far more than a stat, and names spelt otherwise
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

  static DirectoryStamp StampOf(const struct stat& st);
  static bool SameStamp(const DirectoryStamp& a, const DirectoryStamp& b);
  static bool StatDirectory(const std::string& dir, DirectoryStamp& stamp);

  const std::string* HeldHostPath(std::string_view board_path) const;
  std::string WalkByCase(std::string_view folded);
  std::optional<std::string> FindCaseVariant(const std::string& dir, std::string_view name);
  bool ListedNamesHold(const std::string& dir, const DirectoryStamp& stamp) const;
  bool ListNames(const std::string& dir);

  ListedNames listed_;
  // Board paths whose host paths Hold looked up, and while it does so,
  // whether a listing it takes serves the next name too.
  std::vector<std::pair<std::string, std::string>> held_;
  bool holding_ = false;
};

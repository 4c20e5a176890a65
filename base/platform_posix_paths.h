#pragma once
// Board paths to host paths on a case-sensitive file system, and the names
// the case lookups keep between calls.

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The names of a listed directory: NAMES holds them each ended by '\0',
// IN_ORDER their offsets in ascending order of the folded name (then of the
// name itself), OTHERS the names left out of that order.
struct DirectoryNames {
  std::string names;
  std::vector<uint32_t> in_order;
  std::vector<std::string> others;
};

// A host path, and what the lstat that the mapping took of it said: ST when
// FOUND, else the errno MISSING (0: no lstat was taken).
struct MappedPath {
  std::string host;
  bool found = false;
  struct stat st = {};
  int missing = 0;
};

class HostPaths {
 public:
  // Maps a board path to a host path: '\' and '/' separate, a drive letter
  // is dropped, and every component that does not exist as written is
  // looked up ignoring ASCII case (the first match in byte order of the
  // names); a component with no match keeps its spelling, so a file about to
  // be created takes the name of an existing case variant when there is one.
  // A relative path stays relative to the current directory.
  std::string Map(std::string_view board_path) { return MapFound(board_path).host; }
  // Map, keeping the lstat it took on the way for the caller, which need
  // not take it again.
  MappedPath MapFound(std::string_view board_path);

  // Maps PATHS at once and keeps their host paths until Release; a listing
  // taken on the way serves the paths after it too.
  void Hold(std::span<const std::string_view> paths);
  void Release() { held_.clear(); }

  // The names of a directory just listed, every entry but "." and "..":
  // BOARD_DIR as the listing was asked for, HOST_DIR as found. The names in
  // it are looked up there from now on without another listing, and a name
  // not among them is taken as missing without a stat; what we make, rename
  // and remove in it is noted below. Others may change the directory
  // meanwhile: a name we create is still made exclusively, so a stale
  // listing at worst leaves a twin in another case.
  void NoteListing(std::string_view board_dir, std::string host_dir, DirectoryNames names);
  // HOST_PATH was made, or put in place by a rename or a link; or it is gone.
  void NoteMade(const std::string& host_path);
  void NoteGone(const std::string& host_path);
  // Commands change directories behind our back: their names are looked up
  // on the disk again.
  void ForgetListings();
  // Whether HOST_PATH is missing by the names of its directory's listing.
  bool KnownMissing(const std::string& host_path) const;
  // How many times a case lookup had to list a directory, for tests.
  int lookup_listings() const { return lookup_listings_; }

 private:
  // One listed directory's names, with what we changed since.
  struct KnownNames {
    std::string names;                 // of the listing, in order
    std::vector<uint32_t> in_order;    // offsets into `names`
    std::vector<std::string> added;    // left out of the order, or made by us since
    std::vector<std::string> removed;  // of `names`, removed by us since
    // The first of `in_order` whose folded name is not below NAME's.
    std::vector<uint32_t>::const_iterator FirstFolded(std::string_view name) const;
    std::string_view At(uint32_t offset) const { return names.data() + offset; }
    bool Listed(std::string_view name) const;
    bool Has(std::string_view name) const;
    // NAME as spelt here: itself when it is here, else its first case
    // variant in byte order, else itself.
    std::string_view Spelling(std::string_view name) const;
  };

  // The listed directory of FOLDED, a folded board path, with its host path
  // in HOST_DIR and the last name of FOLDED in NAME; null when not listed.
  const KnownNames* KnownDirectoryOf(std::string_view folded, std::string_view& name,
                                     const std::string*& host_dir) const;
  KnownNames* KnownByHost(const std::string& host_path, std::string_view& name);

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
  std::string WalkByCase(std::string_view folded, MappedPath& mapped);
  std::optional<std::string> FindCaseVariant(const std::string& dir, std::string_view name);
  bool ListedNamesHold(const std::string& dir, const DirectoryStamp& stamp) const;
  bool ListNames(const std::string& dir);

  ListedNames listed_;
  std::unordered_map<std::string, KnownNames> known_;            // by host directory
  std::unordered_map<std::string, std::string> known_by_board_;  // folded board dir: host dir
  int lookup_listings_ = 0;
  // Board paths whose host paths Hold looked up, and while it does so,
  // whether a listing it takes serves the next name too.
  std::vector<std::pair<std::string, std::string>> held_;
  bool holding_ = false;
};

#pragma once
// Directory listings of the real platform: one pass over a directory, and
// the passes made ahead on other threads while the run reads the board.
// Listing is stat calls, one per file; on a board of a million files they
// are most of a run, and different directories list side by side.

#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/platform.h"
#include "base/platform_posix_paths.h"

// A directory as one pass read it: the regular files in listing order
// (folded name, then bytes), their dates not yet set.
struct RawListing {
  std::vector<DirEntry> entries;
  // The modification time of each entry, in the same order.
  std::vector<time_t> mtimes;
  // Every name, for the case lookups.
  DirectoryNames names;
  // Whether the names fit the 32-bit offsets of DirectoryNames.
  bool names_fit = true;
};

// Reads the directory open on DIR_FD, which it closes. Touches nothing
// shared, so any thread may call it. nullopt when it cannot be read.
std::optional<RawListing> ReadRawListing(int dir_fd);

// Lists directories ahead of their use, on threads of its own. The
// listings are those of the moment a thread made them; whoever changes a
// directory listed ahead stops them first.
class ListingsAhead {
 public:
  ListingsAhead() = default;
  ListingsAhead(const ListingsAhead&) = delete;
  ListingsAhead& operator=(const ListingsAhead&) = delete;
  ~ListingsAhead() { Stop(); }

  // Starts listing HOSTS (host paths) in their order on up to THREADS
  // threads, never more than a window ahead of the last one taken. What was
  // started before is stopped first.
  void Start(const std::vector<std::string>& hosts, unsigned threads);
  // HOST's listing made ahead, waited for while a thread makes it or is
  // about to. nullopt when HOST was not asked for, was taken, failed, or
  // lies beyond the window: the caller then lists it itself.
  std::optional<RawListing> Take(const std::string& host);
  // Waits for the threads and drops every listing not taken.
  void Stop();
  bool active() const { return !threads_.empty(); }

  // How many directories may be listed ahead of the last one taken.
  static constexpr size_t kWindow = 64;

 private:
  enum class State { kWaiting, kRunning, kDone, kGone };
  struct Slot {
    std::string host;
    State state = State::kWaiting;
    std::optional<RawListing> listing;
  };
  void Work();

  std::mutex mutex_;
  std::condition_variable done_;
  std::condition_variable window_moved_;
  // Fixed once the threads run; the fields of a slot are guarded by mutex_.
  std::vector<Slot> slots_;
  // Read and changed only by the thread that calls Start and Take.
  std::unordered_map<std::string, size_t> index_;
  size_t next_ = 0;
  size_t front_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

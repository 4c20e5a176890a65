/*
 * Reads a directory into a sorted listing in one pass, and runs such passes on worker threads
 * ahead of their use. Start fills slots_ and index_ before a thread exists, Work claims slots in
 * order through next_, and Take moves a result out and advances front_, which lets the workers go
 * on. While workers run, slot states, next_ and front_ change under mutex_, but the directory
 * itself is read with the mutex released.
 */
#include "base/platform_posix_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/ascii.h"

std::optional<RawListing> ReadRawListing(int dir_fd) {
  // On success the stream owns dir_fd and closedir closes it; on failure it is still ours to
  // close.
  DIR* d = fdopendir(dir_fd);
  if (!d) {
    close(dir_fd);
    return std::nullopt;
  }
  // Every name is folded once, and the sort moves indices, not entries.
  std::vector<DirEntry> found;
  found.reserve(256);
  std::vector<time_t> mtimes;
  mtimes.reserve(256);
  RawListing raw;
  size_t name_bytes = 0;
  while (struct dirent* e = readdir(d)) {
    const std::string_view name(e->d_name);
    if (e->d_name[0] == '.') {
      if (name != "." && name != "..") raw.names.others.emplace_back(name);
      continue;
    }
    struct stat st;
    // Flags of 0 follow links, so a link to a regular file is listed with its target's size and
    // date. Subdirectories and dangling links leave only their name.
    if (fstatat(dir_fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) {
      raw.names.others.emplace_back(name);
      continue;
    }
    DirEntry& entry = found.emplace_back();
    entry.name = e->d_name;
    name_bytes += entry.name.size() + 1;
    // Mode 0644 gives 0x20, mode 0444 gives 0x21.
    entry.attributes = static_cast<uint8_t>(0x20 | ((st.st_mode & S_IWUSR) ? 0 : 0x01));
    entry.size = static_cast<uint64_t>(st.st_size);
    mtimes.push_back(st.st_mtime);
  }
  closedir(d);
  // The keys view the names, so they are made once `found` no longer grows.
  std::vector<FoldedKey> keys;
  keys.reserve(found.size());
  for (const DirEntry& entry : found) keys.push_back(MakeFoldedKey(entry.name));
  std::vector<uint32_t> order(found.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (int c = CompareKeys(keys[a], keys[b]); c != 0) return c < 0;
    // Names with equal keys fall back to their bytes, so the order never depends on readdir.
    return found[a].name < found[b].name;
  });
  raw.entries.reserve(found.size());
  raw.mtimes.reserve(found.size());
  // Offsets are 32-bit; a directory beyond that keeps to the lookups on disk.
  raw.names_fit = name_bytes <= std::numeric_limits<uint32_t>::max();
  if (raw.names_fit) {
    raw.names.in_order.resize(found.size());
    raw.names.names.resize(name_bytes);
  }
  size_t at = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    DirEntry& entry = found[order[k]];
    if (raw.names_fit) {
      raw.names.in_order[k] = static_cast<uint32_t>(at);
      // The terminating NUL is copied too: "A" and "BC" get offsets 0 and 2 in 5 bytes. This must
      // precede the move of the entry below.
      std::memcpy(raw.names.names.data() + at, entry.name.c_str(), entry.name.size() + 1);
      at += entry.name.size() + 1;
    }
    raw.mtimes.push_back(mtimes[order[k]]);
    raw.entries.push_back(std::move(entry));
  }
  return raw;
}

void ListingsAhead::Start(const std::vector<std::string>& hosts, unsigned threads) {
  Stop();
  for (const std::string& host : hosts) {
    // A directory named twice is listed ahead once; the second use lists it
    // again itself.
    if (index_.try_emplace(host, slots_.size()).second) slots_.emplace_back().host = host;
  }
  // No hosts means no threads, which leaves active() false.
  threads = static_cast<unsigned>(std::min<size_t>(threads, slots_.size()));
  // Signals stay with the thread that handles them.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  for (unsigned t = 0; t < threads; ++t) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // fewer threads, or none: Take then leaves the listing to its caller
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (threads_.empty()) {
    slots_.clear();
    index_.clear();
  }
}

void ListingsAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // With front_ at 0, slots 0 to 63 may start; taking slot 0 frees slot 64.
    window_moved_.wait(
        lock, [this] { return stopping_ || next_ >= slots_.size() || next_ < front_ + kWindow; });
    if (stopping_ || next_ >= slots_.size()) return;
    Slot& slot = slots_[next_++];
    // Take has given this slot up and its caller lists the directory.
    if (slot.state != State::kWaiting) continue;
    slot.state = State::kRunning;
    const std::string host = slot.host;
    lock.unlock();
    std::optional<RawListing> listing;
    const int dir_fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) listing = ReadRawListing(dir_fd);
    lock.lock();
    slot.listing = std::move(listing);
    // Set after a failed open too, or Take would wait forever.
    slot.state = State::kDone;
    done_.notify_all();
  }
}

std::optional<RawListing> ListingsAhead::Take(const std::string& host) {
  if (!active()) return std::nullopt;
  auto it = index_.find(host);
  if (it == index_.end()) return std::nullopt;
  const size_t i = it->second;
  index_.erase(it);
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = slots_[i];
  // Inside the window a thread takes it up next; beyond it, the caller is
  // quicker.
  const bool soon = i < front_ + kWindow;
  if (i + 1 > front_) {
    front_ = i + 1;
    window_moved_.notify_all();
  }
  if (slot.state == State::kWaiting && !soon) {
    slot.state = State::kGone;
    return std::nullopt;
  }
  done_.wait(lock, [&slot] { return slot.state == State::kDone; });
  slot.state = State::kGone;
  std::optional<RawListing> listing = std::move(slot.listing);
  slot.listing.reset();
  return listing;
}

void ListingsAhead::Stop() {
  if (threads_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so a worker about to sleep cannot miss the wake-up.
    stopping_ = true;
  }
  window_moved_.notify_all();
  // A worker inside a directory finishes it first, so this can last as long as that listing.
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  slots_.clear();
  index_.clear();
  next_ = 0;
  front_ = 0;
  stopping_ = false;
}

/*
 * Lets a run change files without changing the board: writes, removals and renames are kept in
 * memory, and later reads see them. Locate turns each path into a key; files named by PassThrough
 * go straight to the real platform, others are looked up in entries_, and a path without an entry
 * is read from the real platform. An entry either marks a file as gone or describes it as the
 * start of a disk file followed by bytes in memory. Opening and changing calls note in own_result_
 * whether the outcome came from here or from the real platform.
 */
#include "base/dry_run_platform.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "base/platform_messages.h"

namespace {

// Reads a disk file's first source_size_ bytes and then bytes_ as one stream, with pos_ counting
// across both. With 100 bytes on disk and 20 in memory, position 110 is bytes_[10]. The memory
// part is a copy, so writes made after opening do not show.
class EntryInput : public InputFile {
 public:
  EntryInput(std::unique_ptr<InputFile> source, uint64_t source_size, std::string bytes)
      : source_(std::move(source)), source_size_(source_size), bytes_(std::move(bytes)) {}

  std::optional<size_t> Read(std::span<char> buffer) override {
    if (pos_ < source_size_) {
      const uint64_t left = source_size_ - pos_;
      // Cut at the recorded size, so bytes the disk file gained since stay out. A read thus stops
      // at the border, and the next one goes on in memory.
      std::span<char> part =
          buffer.first(static_cast<size_t>(std::min<uint64_t>(left, buffer.size())));
      std::optional<size_t> got = source_->Read(part);
      if (!got) return std::nullopt;
      // A file on disk that shrank since: what is left counts as empty.
      if (*got == 0) source_size_ = pos_;
      pos_ += *got;
      if (*got > 0) return got;
    }
    const uint64_t at = pos_ - source_size_;
    if (at >= bytes_.size()) return 0;
    const size_t n = std::min(buffer.size(), bytes_.size() - static_cast<size_t>(at));
    std::copy_n(bytes_.data() + at, n, buffer.data());
    pos_ += n;
    return n;
  }
  std::optional<uint64_t> Size() override { return source_size_ + bytes_.size(); }
  bool Seek(uint64_t to) override {
    if (to > source_size_ + bytes_.size()) return false;
    // The source goes no further than the border; a target in the memory part leaves it at its
    // recorded end.
    if (source_ && !source_->Seek(std::min(to, source_size_))) return false;
    pos_ = to;
    return true;
  }

 private:
  std::unique_ptr<InputFile> source_;
  uint64_t source_size_;
  std::string bytes_;
  uint64_t pos_ = 0;
};

// Shares its entry with entries_, so written bytes show to later readers without a flush or close.
// If the entry is replaced or removed meanwhile, this keeps the old one alive and writes no longer
// reach the map.
class EntryOutput : public OutputFile {
 public:
  explicit EntryOutput(std::shared_ptr<DryRunPlatform::Entry> entry) : entry_(std::move(entry)) {}
  bool Write(std::string_view bytes) override {
    entry_->bytes.append(bytes);
    return true;
  }
  bool Flush() override { return true; }
  bool Sync() override { return true; }
  bool Close() override { return true; }

 private:
  std::shared_ptr<DryRunPlatform::Entry> entry_;
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string_view BaseName(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

// The host path is kept beside the key because RunCommand sends captures to it.
void DryRunPlatform::PassThrough(std::string_view path) {
  Where where = Locate(path);
  pass_.push_back({std::move(where.key), std::move(where.host)});
}

// Only the last name is folded to lower case, the directory stays as the host spells it: host path
// /b/File.TXT gives name File.TXT and key /b/file.txt. Trailing slashes go first, so that the name
// is not empty.
DryRunPlatform::Where DryRunPlatform::Locate(std::string_view path) {
  Where where;
  where.host = real_.HostPath(path);
  while (where.host.size() > 1 && where.host.back() == '/') where.host.pop_back();
  const size_t slash = where.host.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : where.host.substr(0, slash);
  where.name = slash == std::string::npos ? where.host : where.host.substr(slash + 1);
  where.key = dir + '/' + AsciiLowered(where.name);
  return where;
}

bool DryRunPlatform::OnDisk(const Where& where) const {
  return std::any_of(pass_.begin(), pass_.end(),
                     [&](const PassFile& file) { return file.key == where.key; });
}

// A null result means the run holds nothing for this key and the real platform must be asked. A
// removed file still has an entry, so callers have to test present.
DryRunPlatform::Entry* DryRunPlatform::Find(const std::string& key) {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second.get();
}

// Records an outcome decided here and hands ok back, so callers can return it directly. A success
// clears the earlier error text.
bool DryRunPlatform::Own(bool ok, const char* error) {
  own_result_ = true;
  own_error_ = ok || error == nullptr ? std::string() : std::string(error);
  return ok;
}

// The file as the run sees it now, as a copy that is not stored. A disk file becomes an entry that
// refers to it and has no bytes of its own. Pass-through files are not considered, so callers sort
// those out first.
std::optional<DryRunPlatform::Entry> DryRunPlatform::Current(std::string_view path,
                                                             const Where& where) {
  if (const Entry* entry = Find(where.key)) {
    if (!entry->present) return std::nullopt;
    return *entry;
  }
  std::optional<uint64_t> size = real_.FileSize(path);
  if (!size) return std::nullopt;
  Entry entry;
  entry.name = where.name;
  entry.source = where.host;
  entry.source_size = *size;
  entry.time = real_.GetFileTime(path).value_or(DosDateTime{});
  return entry;
}

// Stores a new object instead of changing the old one, which cuts off writers still open on it.
// The name is chosen in order: that of a present entry, the one the new entry brings, then the
// spelling in the path.
std::shared_ptr<DryRunPlatform::Entry> DryRunPlatform::Put(const Where& where, Entry entry) {
  // A file made under a case variant of a name the run made takes that name.
  if (const Entry* old = Find(where.key); old && old->present) entry.name = old->name;
  if (entry.name.empty()) entry.name = where.name;
  auto shared = std::make_shared<Entry>(std::move(entry));
  entries_[where.key] = shared;
  return shared;
}

std::optional<std::string> DryRunPlatform::ReadEntry(const Entry& entry) {
  std::string bytes;
  if (!entry.source.empty()) {
    std::optional<std::string> source = ReadWholeFile(real_, entry.source);
    if (!source) return std::nullopt;
    // Cut to the size recorded when the entry was made, so later growth of the source does not
    // slip in before the appended bytes.
    bytes = source->substr(0, static_cast<size_t>(entry.source_size));
  }
  bytes += entry.bytes;
  return bytes;
}

std::optional<std::string> DryRunPlatform::BytesOnDisk(std::string_view path) {
  return ReadWholeFile(real_, path);
}

std::optional<std::string> DryRunPlatform::BytesAfterRun(std::string_view path) {
  return ReadWholeFile(*this, path);
}

// Removal marks count as touched too.
bool DryRunPlatform::Touched(std::string_view path) { return Find(Locate(path).key) != nullptr; }

std::unique_ptr<InputFile> DryRunPlatform::OpenRead(std::string_view path) {
  const Where where = Locate(path);
  // Pass-through wins over an entry of the same key.
  const Entry* entry = OnDisk(where) ? nullptr : Find(where.key);
  if (!entry) {
    own_result_ = false;
    return real_.OpenRead(path);
  }
  if (!entry->present) {
    (void)Own(false, kNoSuchFile);
    return nullptr;
  }
  std::unique_ptr<InputFile> source;
  // An entry made wholly in memory has no source, and the reader then gets a null one with size 0.
  if (!entry->source.empty()) {
    source = real_.OpenRead(entry->source);
    if (!source) {
      own_result_ = false;
      return nullptr;
    }
  }
  (void)Own(true);
  return std::make_unique<EntryInput>(std::move(source), entry->source_size, entry->bytes);
}

std::unique_ptr<WholeFile> DryRunPlatform::OpenWholeFile(std::string_view path) {
  const Where where = Locate(path);
  if (OnDisk(where) || !Find(where.key)) {
    own_result_ = false;
    return real_.OpenWholeFile(path);
  }
  // The real platform knows nothing of the bytes in memory, so a file with an entry takes the base
  // class's way.
  return FileSystem::OpenWholeFile(path);
}

std::unique_ptr<OutputFile> DryRunPlatform::OpenWrite(std::string_view path, WriteMode mode) {
  const Where where = Locate(path);
  if (OnDisk(where)) {
    own_result_ = false;
    return real_.OpenWrite(path, mode);
  }
  // Truncating ignores what was there; the other modes need to know whether the file exists in the
  // run's view.
  std::optional<Entry> now = mode == WriteMode::kTruncate ? std::nullopt : Current(path, where);
  if (mode == WriteMode::kCreateNew && now) {
    (void)Own(false, kFileExists);
    return nullptr;
  }
  Entry entry;
  // Appending keeps the reference to the disk file and copies none of it: 500 bytes on disk plus
  // 20 appended are source_size 500 and 20 in bytes, and FileSize says 520. A missing file starts
  // empty.
  if (mode == WriteMode::kAppend && now) entry = std::move(*now);
  entry.present = true;
  entry.time = Stamp();
  (void)Own(true);
  // Stored before the first write, so a truncated or new file shows as empty at once.
  return std::make_unique<EntryOutput>(Put(where, std::move(entry)));
}

bool DryRunPlatform::FileExists(std::string_view path) {
  const Where where = Locate(path);
  const Entry* entry = OnDisk(where) ? nullptr : Find(where.key);
  return entry ? entry->present : real_.FileExists(path);
}

std::optional<uint64_t> DryRunPlatform::FileSize(std::string_view path) {
  const Where where = Locate(path);
  const Entry* entry = OnDisk(where) ? nullptr : Find(where.key);
  if (!entry) return real_.FileSize(path);
  if (!entry->present) return std::nullopt;
  return entry->source_size + entry->bytes.size();
}

bool DryRunPlatform::RemoveFile(std::string_view path) {
  const Where where = Locate(path);
  if (OnDisk(where)) {
    own_result_ = false;
    return real_.RemoveFile(path);
  }
  if (!Current(path, where)) return Own(false, kNoSuchFile);
  // Erasing the entry would let the disk file show through again, so a mark stays in its place.
  Entry gone;
  gone.present = false;
  gone.name = where.name;
  entries_[where.key] = std::make_shared<Entry>(std::move(gone));
  return Own(true);
}

bool DryRunPlatform::WriteToDisk(std::string_view to, const Entry& entry) {
  // Read in full before the target is opened, since opening truncates it: an unreadable source
  // leaves the target as it was.
  std::optional<std::string> bytes = ReadEntry(entry);
  if (!bytes) return false;
  std::unique_ptr<OutputFile> out = real_.OpenWrite(to, WriteMode::kTruncate);
  if (!out) return false;
  const bool written = out->Write(*bytes);
  // Close comes first so that it runs even after a failed write; the time is set last because
  // writing would change it.
  return out->Close() && written && real_.SetFileTime(to, entry.time);
}

// Moves or copies between the two worlds. Disk to disk is left to the real platform; otherwise the
// content is taken as an entry, put at the destination, and only then is the source removed, so a
// failure before that keeps it.
bool DryRunPlatform::Transfer(std::string_view from, std::string_view to, bool keep_from) {
  const Where src = Locate(from);
  const Where dst = Locate(to);
  const bool src_disk = OnDisk(src), dst_disk = OnDisk(dst);
  if (src_disk && dst_disk) {
    own_result_ = false;
    return keep_from ? real_.LinkOrCopy(from, to) : real_.RenameFile(from, to);
  }
  // Without this, a rename that changes only letter case would store the entry and then overwrite
  // it with the removal mark under the same key.
  if (src.key == dst.key) return Own(Current(from, src).has_value(), kNoSuchFile);
  std::optional<Entry> moved = src_disk ? std::nullopt : Current(from, src);
  if (src_disk) {
    // A work file leaves the work directory: its bytes are taken along.
    std::optional<std::string> bytes = ReadWholeFile(real_, from);
    if (!bytes) return Own(false, kNoSuchFile);
    moved.emplace();
    // Held in memory without a source, so the entry does not depend on the work file remaining.
    moved->bytes = std::move(*bytes);
    moved->time = real_.GetFileTime(from).value_or(Stamp());
  }
  if (!moved) return Own(false, kNoSuchFile);
  if (dst_disk) {
    if (!WriteToDisk(to, *moved)) {
      own_result_ = false;
      return false;
    }
  } else {
    // An empty name makes Put take the destination's spelling instead of the source's.
    moved->name.clear();
    (void)Put(dst, std::move(*moved));
  }
  if (!keep_from) {
    if (src_disk) {
      if (!real_.RemoveFile(from)) {
        own_result_ = false;
        return false;
      }
    } else {
      Entry gone;
      gone.present = false;
      gone.name = src.name;
      entries_[src.key] = std::make_shared<Entry>(std::move(gone));
    }
  }
  return Own(true);
}

bool DryRunPlatform::RenameFile(std::string_view from, std::string_view to) {
  return Transfer(from, to, false);
}

bool DryRunPlatform::LinkOrCopy(std::string_view from, std::string_view to) {
  return Transfer(from, to, true);
}

bool DryRunPlatform::CopyToNew(std::string_view from, std::string_view to) {
  const Where dst = Locate(to);
  if (OnDisk(dst) && OnDisk(Locate(from))) {
    own_result_ = false;
    return real_.CopyToNew(from, to);
  }
  // Transfer carries the source's time along, which is replaced afterwards.
  if (!Transfer(from, to, true)) return false;
  // A new file: dated now, as a copy is.
  if (!OnDisk(dst)) Find(dst.key)->time = Stamp();
  return true;
}

// Grants the lock without asking the real platform, so nothing is locked on the host.
std::unique_ptr<FileLock> DryRunPlatform::TryLockFile(std::string_view /*path*/,
                                                      LockFailure& failure) {
  failure = LockFailure::kNone;
  return std::make_unique<FileLock>();
}

// Lays the run's entries over the real listing. If the disk has A.TXT and b.txt, and the run
// removed A.TXT and made c.txt, the result is b.txt and c.txt.
std::optional<std::vector<DirEntry>> DryRunPlatform::ListDirectory(std::string_view dir) {
  std::optional<std::vector<DirEntry>> listing = real_.ListDirectory(dir);
  std::string host = real_.HostPath(dir);
  // The closing slash keeps /a/b from matching keys under /a/bc. Keys are ordered, so those with
  // this prefix lie together from lower_bound on.
  if (host.empty() || host.back() != '/') host += '/';
  bool any = false;
  std::vector<DirEntry> own;
  for (auto it = entries_.lower_bound(host); it != entries_.end() && StartsWith(it->first, host);
       ++it) {
    // A further slash means the file lies in a subdirectory.
    if (it->first.find('/', host.size()) != std::string::npos) continue;
    any = true;
    const Entry& entry = *it->second;
    const std::string& folded = it->first.substr(host.size());
    if (listing) {
      // The disk's version goes for changed and removed files alike; a changed one comes back
      // below with its new size and time.
      std::erase_if(*listing, [&](const DirEntry& e) { return AsciiLowered(e.name) == folded; });
    }
    if (!entry.present || entry.name.starts_with('.')) continue;
    own.push_back({entry.name, entry.attributes, entry.time.time, entry.time.date,
                   entry.source_size + entry.bytes.size()});
  }
  // With no entries here the real listing keeps its own order; only a merged one is sorted again.
  if (!any) return listing;
  // Entries alone do not make a directory exist.
  if (!listing) return std::nullopt;
  listing->insert(listing->end(), own.begin(), own.end());
  std::stable_sort(listing->begin(), listing->end(), [](const DirEntry& a, const DirEntry& b) {
    return CompareFolded(a.name, b.name) < 0;
  });
  return listing;
}

std::optional<DosDateTime> DryRunPlatform::GetFileTime(std::string_view path) {
  const Where where = Locate(path);
  const Entry* entry = OnDisk(where) ? nullptr : Find(where.key);
  if (!entry) return real_.GetFileTime(path);
  if (!entry->present) return std::nullopt;
  return entry->time;
}

bool DryRunPlatform::SetFileTime(std::string_view path, DosDateTime when) {
  const Where where = Locate(path);
  if (OnDisk(where)) {
    own_result_ = false;
    return real_.SetFileTime(path, when);
  }
  std::optional<Entry> now = Current(path, where);
  if (!now) return Own(false, kNoSuchFile);
  now->time = when;
  if (Entry* entry = Find(where.key)) {
    // Changed in place, because Put would replace the object and cut off a writer still open on
    // it.
    entry->time = when;
  } else {
    (void)Put(where, std::move(*now));
  }
  return Own(true);
}

// Really runs the command; only its capture paths are changed. A path that is not pass-through is
// matched by bare name, ignoring case: /board/out.log goes to a pass-through /tmp/OUT.LOG if there
// is one, otherwise it becomes empty.
int DryRunPlatform::RunCommand(std::string_view line, std::string_view work_dir,
                               const CommandCapture& capture) {
  // A capture goes to the work file of its name, or nowhere, never onto
  // the board.
  CommandCapture moved = capture;
  for (std::string* path : {&moved.stdout_path, &moved.stderr_path}) {
    if (path->empty() || OnDisk(Locate(*path))) continue;
    const std::string folded = AsciiLowered(BaseName(*path));
    auto file = std::find_if(pass_.begin(), pass_.end(), [&](const PassFile& f) {
      return std::string_view(f.key).substr(f.key.rfind('/') + 1) == folded;
    });
    *path = file == pass_.end() ? std::string() : file->host;
  }
  return real_.RunCommand(line, work_dir, moved);
}

// Runs nothing and reports 0, so changes the command would have made do not appear in entries_
// either.
int DryRunPlatform::RunChangingCommand(std::string_view /*line*/, std::string_view /*work_dir*/,
                                       const CommandCapture& /*capture*/) {
  return 0;
}

/*
 * Serves positioned reads from either a memory span or a platform file. For files, ReadAt answers
 * from a cached window when it can, and otherwise calls ReadFile, which has MoveTo bring the
 * sequential handle to the offset and then reads until the span is full or the file ends. Two
 * positions are tracked separately: position_ is where the handle stands, window_start_ and
 * window_length_ say which bytes the window holds.
 */
#include "archives/byte_source.h"

#include <algorithm>
#include <array>
#include <cstring>

std::optional<size_t> MemoryByteSource::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  // This check also keeps the subtraction below from wrapping around.
  if (offset >= bytes_.size()) return 0;
  size_t n = std::min<uint64_t>(out.size(), bytes_.size() - offset);
  // An empty span may have no storage, and memcpy must not get a null.
  if (n > 0) std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

std::unique_ptr<FileByteSource> FileByteSource::Open(FileSystem& files, std::string_view path) {
  std::unique_ptr<InputFile> file = files.OpenRead(path);
  if (!file) return nullptr;
  std::optional<uint64_t> size = file->Size();
  if (!size) return nullptr;
  return std::unique_ptr<FileByteSource>(
      new FileByteSource(files, std::string(path), std::move(file), *size));
}

// InputFile reads sequentially: moving back reopens the file, moving forward
// reads over the bytes in between.
bool FileByteSource::MoveTo(uint64_t offset) {
  if (offset == position_) return true;
  if (file_->Seek(offset)) {
    position_ = offset;
    return true;
  }
  if (offset < position_) {
    file_ = files_.OpenRead(path_);
    // The fresh handle starts at 0, so position_ must agree even before the open is checked; a
    // failed open leaves file_ null, which ReadFile tests on later calls.
    position_ = 0;
    if (!file_) return false;
  }
  std::array<char, 8192> scratch;
  while (position_ < offset) {
    size_t want = std::min<uint64_t>(scratch.size(), offset - position_);
    std::optional<size_t> got = file_->Read(std::span<char>(scratch.data(), want));
    if (!got) return false;
    // The file ended before offset; position_ stays short of it, and ReadFile turns that into a
    // count of 0 instead of an error.
    if (*got == 0) break;
    position_ += *got;
  }
  return true;
}

std::optional<size_t> FileByteSource::ReadFile(uint64_t offset, std::span<uint8_t> out) {
  if (!file_ || !MoveTo(offset)) return std::nullopt;
  if (position_ < offset) return 0;
  size_t done = 0;
  while (done < out.size()) {
    std::optional<size_t> got =
        file_->Read(std::span<char>(reinterpret_cast<char*>(out.data()) + done, out.size() - done));
    if (!got) return std::nullopt;
    if (*got == 0) break;
    done += *got;
    position_ += *got;
  }
  return done;
}

std::optional<size_t> FileByteSource::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const uint64_t at = offset + done;
    // With the window at 100 holding 4096 bytes, a 10-byte read at 4190 copies 6 bytes from here,
    // and the next pass refills the window from 4196.
    if (at >= window_start_ && at - window_start_ < window_length_) {
      const size_t from = static_cast<size_t>(at - window_start_);
      const size_t n = std::min(window_length_ - from, out.size() - done);
      std::memcpy(out.data() + done, window_.get() + from, n);
      done += n;
      continue;
    }
    // The size is known, so no read is spent on finding the end.
    if (at >= size_) break;
    std::span<uint8_t> rest = out.subspan(done);
    if (rest.size() >= kWindowSize) {
      // Large reads (member data, a directory) go straight to the caller.
      rest = rest.first(static_cast<size_t>(std::min<uint64_t>(rest.size(), size_ - at)));
      std::optional<size_t> got = ReadFile(at, rest);
      if (!got) return std::nullopt;
      return done + *got;
    }
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kWindowSize, size_ - at));
    if (!window_) window_ = std::make_unique_for_overwrite<uint8_t[]>(kWindowSize);
    // The refill overwrites the buffer, so the old range is dropped first; after a failed read the
    // window then counts as empty instead of describing stale bytes.
    window_length_ = 0;
    std::optional<size_t> got = ReadFile(at, std::span<uint8_t>(window_.get(), want));
    if (!got) return std::nullopt;
    window_start_ = at;
    window_length_ = *got;
    // The file gave less than its recorded size; stopping here keeps the loop from retrying
    // forever.
    if (*got == 0) break;
  }
  return done;
}

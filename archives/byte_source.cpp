#include "archives/byte_source.h"

#include <algorithm>
#include <cstring>

size_t MemoryByteSource::Read(std::span<uint8_t> out) {
  size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), bytes_.size() - pos_));
  if (n > 0) std::memcpy(out.data(), bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

bool MemoryByteSource::Seek(uint64_t pos) {
  if (pos > bytes_.size()) return false;
  pos_ = pos;
  return true;
}

namespace {
constexpr size_t kFileBuffer = 65536;
}

std::unique_ptr<FileByteSource> FileByteSource::Open(Platform& platform, std::string_view path) {
  auto file = platform.OpenRead(path);
  if (!file) return nullptr;
  auto size = file->Size();
  if (!size) return nullptr;
  return std::unique_ptr<FileByteSource>(
      new FileByteSource(platform, std::string(path), std::move(file), *size));
}

FileByteSource::FileByteSource(Platform& platform, std::string path,
                               std::unique_ptr<InputFile> file, uint64_t size)
    : platform_(platform), path_(std::move(path)), file_(std::move(file)), size_(size),
      buffer_(kFileBuffer) {}

// Reads the next block after the buffer.
bool FileByteSource::Fill() {
  if (failed_) return false;
  buffer_start_ += buffer_fill_;
  buffer_fill_ = 0;
  auto n = file_->Read(std::span<char>(reinterpret_cast<char*>(buffer_.data()), buffer_.size()));
  if (!n) {
    failed_ = true;
    return false;
  }
  buffer_fill_ = *n;
  return buffer_fill_ > 0;
}

size_t FileByteSource::Read(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    if (pos_ < buffer_start_ || pos_ >= buffer_start_ + buffer_fill_) {
      if (!Seek(pos_)) break;
      if (pos_ >= buffer_start_ + buffer_fill_ && !Fill()) break;
    }
    size_t at = static_cast<size_t>(pos_ - buffer_start_);
    size_t n = std::min(out.size() - done, buffer_fill_ - at);
    std::memcpy(out.data() + done, buffer_.data() + at, n);
    done += n;
    pos_ += n;
  }
  return done;
}

bool FileByteSource::Seek(uint64_t pos) {
  if (pos > size_ || failed_) return false;
  if (pos < buffer_start_) {
    auto file = platform_.OpenRead(path_);
    if (!file) {
      failed_ = true;
      return false;
    }
    file_ = std::move(file);
    buffer_start_ = 0;
    buffer_fill_ = 0;
  }
  // Read forward until pos lies in the buffer (or at its end).
  while (pos > buffer_start_ + buffer_fill_) {
    if (!Fill()) break;
  }
  pos_ = pos;
  return true;
}

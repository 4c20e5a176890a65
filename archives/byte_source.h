#pragma once
// Random-access bytes for the archive walkers: a file or a memory span, so
// tests and fuzz targets can feed bytes without a disk.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/platform.h"

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to out.size() bytes at offset: the count read (short only at
  // the end), nullopt on a read error.
  [[nodiscard]] virtual std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> out) = 0;

  // A cursor over the same bytes, for walkers that read in order. Read
  // fills out from the cursor; fewer bytes at the end or after a read error.
  [[nodiscard]] size_t Read(std::span<uint8_t> out) {
    size_t got = ReadAt(cursor_, out).value_or(0);
    cursor_ += got;
    return got;
  }
  // False when pos is past the end.
  [[nodiscard]] bool Seek(uint64_t pos) {
    if (pos > Size()) return false;
    cursor_ = pos;
    return true;
  }

 private:
  uint64_t cursor_ = 0;
};

// Fills out completely from offset, or fails.
[[nodiscard]] inline bool ReadExact(ByteSource& src, uint64_t offset, std::span<uint8_t> out) {
  std::optional<size_t> got = src.ReadAt(offset, out);
  return got && *got == out.size();
}

// Whether size bytes from at lie within length bytes, without overflow.
[[nodiscard]] inline bool FitsFrom(uint64_t length, uint64_t at, uint64_t size) {
  return at <= length && size <= length - at;
}

// Views bytes owned by the caller; they must outlive the source.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  explicit MemoryByteSource(std::string_view bytes)
      : bytes_(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}
  uint64_t Size() const override { return bytes_.size(); }
  std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> out) override;

 private:
  std::span<const uint8_t> bytes_;
};

// A file opened through the platform; closed when the source goes away.
// Small reads are served from a window of the file: an archive's headers
// lie close together, and one read of the file then yields several of them
// instead of a system call per field.
class FileByteSource : public ByteSource {
 public:
  static constexpr size_t kWindowSize = 4096;

  // Null when the file cannot be opened or its size is unknown.
  [[nodiscard]] static std::unique_ptr<FileByteSource> Open(FileSystem& files,
                                                            std::string_view path);
  uint64_t Size() const override { return size_; }
  std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> out) override;

 private:
  FileByteSource(FileSystem& files, std::string path, std::unique_ptr<InputFile> file,
                 uint64_t size)
      : files_(files), path_(std::move(path)), file_(std::move(file)), size_(size) {}
  [[nodiscard]] bool MoveTo(uint64_t offset);
  // Reads from the file at offset until out is full or the file ends.
  [[nodiscard]] std::optional<size_t> ReadFile(uint64_t offset, std::span<uint8_t> out);

  FileSystem& files_;
  std::string path_;
  std::unique_ptr<InputFile> file_;
  uint64_t size_;
  uint64_t position_ = 0;
  std::unique_ptr<uint8_t[]> window_;
  uint64_t window_start_ = 0;
  size_t window_length_ = 0;
};

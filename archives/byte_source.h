#pragma once
// Random access to an archive's bytes: a memory span, or a file through the
// Platform. Archive walkers read through this, so tests and fuzz targets can
// feed bytes directly.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t size() const = 0;
  virtual uint64_t position() const = 0;
  // Fills out from the current position; fewer bytes at the end of the data
  // or after a read error.
  [[nodiscard]] virtual size_t Read(std::span<uint8_t> out) = 0;
  // Moves to pos; false when pos is past the end or the move failed.
  [[nodiscard]] virtual bool Seek(uint64_t pos) = 0;
};

class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  uint64_t position() const override { return pos_; }
  size_t Read(std::span<uint8_t> out) override;
  bool Seek(uint64_t pos) override;

 private:
  std::span<const uint8_t> bytes_;
  uint64_t pos_ = 0;
};

// InputFile reads forward only, so a move forward reads and drops, and a
// move back opens the file again.
class FileByteSource : public ByteSource {
 public:
  // nullptr when the file cannot be opened or its size is unknown.
  static std::unique_ptr<FileByteSource> Open(Platform& platform, std::string_view path);

  uint64_t size() const override { return size_; }
  uint64_t position() const override { return pos_; }
  size_t Read(std::span<uint8_t> out) override;
  bool Seek(uint64_t pos) override;

 private:
  FileByteSource(Platform& platform, std::string path, std::unique_ptr<InputFile> file,
                 uint64_t size);
  bool Fill();

  Platform& platform_;
  std::string path_;
  std::unique_ptr<InputFile> file_;
  uint64_t size_;
  uint64_t pos_ = 0;          // logical position
  uint64_t buffer_start_ = 0;  // file offset of buffer_[0]
  std::vector<uint8_t> buffer_;
  size_t buffer_fill_ = 0;
  bool failed_ = false;
};

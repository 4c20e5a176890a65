/*
 * Keeps one written file in a string and passes other paths to the real file system. The first
 * OpenWrite claims the slot by recording its path; reads, size, time and removal then compare
 * their path with it, and RemoveFile frees the slot for another name.
 */
#include "archives/memory_work_file.h"

#include <algorithm>
#include <cstring>

namespace {

class StringOutput : public OutputFile {
 public:
  // Writes land directly in the owner's string, so the MemoryWorkFile must outlive this output,
  // and the written bytes are visible before Close.
  explicit StringOutput(std::string& bytes) : bytes_(bytes) {}
  bool Write(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }
  bool Flush() override { return true; }
  bool Sync() override { return true; }
  bool Close() override { return true; }

 private:
  std::string& bytes_;
};

class StringInput : public InputFile {
 public:
  // The reader owns a copy of the contents, so removing or rewriting the file does not disturb an
  // input that is already open.
  explicit StringInput(std::string bytes) : bytes_(std::move(bytes)) {}
  std::optional<size_t> Read(std::span<char> buffer) override {
    size_t n = std::min(buffer.size(), bytes_.size() - pos_);
    std::memcpy(buffer.data(), bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  std::optional<uint64_t> Size() override { return bytes_.size(); }
  bool Seek(uint64_t offset) override {
    if (offset > bytes_.size()) return false;
    pos_ = static_cast<size_t>(offset);
    return true;
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<OutputFile> MemoryWorkFile::OpenWrite(std::string_view path, WriteMode mode) {
  // One file only; a second one goes to the disk as usual.
  if (path_ && !IsOurs(path)) return real_.OpenWrite(path, mode);
  // Only an append to the file already held keeps its bytes; a newly claimed path starts empty in
  // either case.
  if (!path_ || mode != WriteMode::kAppend) bytes_.clear();
  path_ = std::string(path);
  // Each open for writing resets the time, so SetFileTime has to come after it to last.
  time_ = DosDateTime{};
  return std::make_unique<StringOutput>(bytes_);
}

std::unique_ptr<InputFile> MemoryWorkFile::OpenRead(std::string_view path) {
  if (IsOurs(path)) return std::make_unique<StringInput>(bytes_);
  return real_.OpenRead(path);
}

bool MemoryWorkFile::FileExists(std::string_view path) {
  return IsOurs(path) || real_.FileExists(path);
}

std::optional<uint64_t> MemoryWorkFile::FileSize(std::string_view path) {
  if (IsOurs(path)) return bytes_.size();
  return real_.FileSize(path);
}

bool MemoryWorkFile::RemoveFile(std::string_view path) {
  if (!IsOurs(path)) return real_.RemoveFile(path);
  path_.reset();
  bytes_.clear();
  return true;
}

std::optional<DosDateTime> MemoryWorkFile::GetFileTime(std::string_view path) {
  if (IsOurs(path)) return time_;
  return real_.GetFileTime(path);
}

bool MemoryWorkFile::SetFileTime(std::string_view path, DosDateTime when) {
  if (!IsOurs(path)) return real_.SetFileTime(path, when);
  time_ = when;
  return true;
}

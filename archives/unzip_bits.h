#pragma once
// What the decompressors share: the bit reader and the output window.
// Internal to archives/.

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "archives/unzip.h"

namespace unzip_detail {

// A sink's refusal as the decompressor's status.
inline UnzipStatus FromSink(SinkStatus s) {
  if (s == SinkStatus::kLimit) return UnzipStatus::kOutputLimit;
  if (s == SinkStatus::kError) return UnzipStatus::kWriteError;
  return UnzipStatus::kOk;
}

// Bits are taken from the least significant end of each byte, in order.
// Past the end of the input the reader yields zeros and sets dry(), which
// stays set.
class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> in) : in_(in) {}

  // n <= 32.
  uint32_t Peek(int n) {
    Need(n);
    return static_cast<uint32_t>(buf_ & ((uint64_t{1} << n) - 1));
  }
  void Drop(int n) {
    buf_ >>= n;
    count_ -= n;
    if (count_ < pad_) dry_ = true;
  }
  uint32_t Bits(int n) {
    uint32_t v = Peek(n);
    Drop(n);
    return v;
  }
  bool dry() const { return dry_; }
  // Whole bytes not yet taken in.
  size_t BytesLeft() const { return in_.size() - pos_; }

 private:
  void Need(int n) {
    while (count_ < n) {
      uint64_t byte = 0;
      if (pos_ < in_.size()) {
        byte = in_[pos_++];
      } else {
        pad_ += 8;
      }
      buf_ |= byte << count_;
      count_ += 8;
    }
  }

  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  uint64_t buf_ = 0;
  int count_ = 0;  // bits in buf_
  int pad_ = 0;    // of those, zeros added past the end (the top ones)
  bool dry_ = false;
};

// A 32 KiB window over the member's output, flushed to the sink each time
// it fills. History for copies is what the window still holds; before the
// member's first byte it holds zeros, as the dictionaries of the reduce and
// implode compressors did (real archives copy from there).
class Window {
 public:
  static constexpr uint32_t kSize = 32768;
  static constexpr uint32_t kMask = kSize - 1;
  // The largest distance of reduce (4096) and implode (8192).
  static constexpr uint32_t kMaxDictionary = 8192;

  explicit Window(OutputSink& out) : out_(out) {}

  void Put(uint8_t byte) {
    bytes_[total_ & kMask] = byte;
    ++total_;
    if ((total_ & kMask) == 0) Flush();
  }
  // Copies len bytes from dist back; false for a distance of 0 or one
  // beyond the largest dictionary.
  [[nodiscard]] bool Copy(uint32_t dist, uint32_t len) {
    // Bytes before the start are the zeros the array began with: every
    // dictionary is smaller than the window, so they are still unwritten.
    static_assert(kMaxDictionary < kSize);
    if (dist == 0 || dist > kMaxDictionary) return false;
    while (len-- > 0 && !failed()) Put(bytes_[(total_ - dist) & kMask]);
    return true;
  }
  uint64_t total() const { return total_; }
  bool failed() const { return sink_ != SinkStatus::kOk; }
  // Sends the rest; the status of the sink as a decompressor status.
  UnzipStatus Finish() {
    Flush();
    return FromSink(sink_);
  }

 private:
  void Flush() {
    if (failed() || flushed_ == total_) return;
    uint32_t from = static_cast<uint32_t>(flushed_ & kMask);
    uint64_t n = total_ - flushed_;  // never more than kSize
    sink_ = out_.Write(std::span<const uint8_t>(bytes_.data() + from, n));
    flushed_ = total_;
  }

  OutputSink& out_;
  std::array<uint8_t, kSize> bytes_{};
  uint64_t total_ = 0;
  uint64_t flushed_ = 0;
  SinkStatus sink_ = SinkStatus::kOk;
};

// State structs are large; they go on the heap, and a failed allocation is
// reported as kNoMemory instead of ending the run from inside.
template <class T, class... Args>
std::unique_ptr<T> TryAllocate(Args&&... args) {
  return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

}  // namespace unzip_detail

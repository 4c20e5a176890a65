#pragma once
// Where the template engine writes: a string, or a text file through a
// large buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/text_file.h"

// Where a part is written: a text file, or a string.
class TemplateSink {
 public:
  virtual ~TemplateSink() = default;
  virtual void Write(std::string_view text) = 0;
  // COUNT copies of FILL.
  virtual void WriteFill(char fill, size_t count);
};

class StringSink final : public TemplateSink {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  void WriteFill(char fill, size_t count) override { text_.append(count, fill); }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

// Writes through a TextWriter's file in text mode ('\n' becomes CR LF),
// gathering the text in a large buffer so that the many small pieces of a
// list cost no call each. Flush hands the rest to the file; it keeps the
// first failure, and nothing is written after it.
class TextWriterSink final : public TemplateSink {
 public:
  explicit TextWriterSink(TextWriter& writer);
  // Short pieces without a line end, most of a list, are copied here; the
  // rest out of line.
  void Write(std::string_view text) override {
    size_t n = text.size();
    if (n <= kShortPiece && 2 * n <= static_cast<size_t>(end_ - next_)) {
      if (HasLineEnd(text.data(), n)) {
        next_ = CopyLines(next_, text);
      } else {
        CopyShort(next_, text.data(), n);
        next_ += n;
      }
      return;
    }
    WriteLong(text);
  }
  void WriteFill(char fill, size_t count) override {
    // A whole block of fill is stored at once, past COUNT if need be.
    if (fill != '\n' && count <= kFillBlock && kFillBlock <= static_cast<size_t>(end_ - next_)) {
      std::memset(next_, fill, kFillBlock);
      next_ += count;
      return;
    }
    FillLong(fill, count);
  }
  // TEXT is in text mode already: its bytes go as they are.
  void WriteRaw(std::string_view text) {
    size_t n = text.size();
    if (n <= kShortPiece && n <= static_cast<size_t>(end_ - next_)) {
      CopyShort(next_, text.data(), n);
      next_ += n;
      return;
    }
    WriteRawLong(text);
  }
  // Must be called before the writer is flushed or closed.
  [[nodiscard]] bool Flush();
  // Copies TEXT to TO, which has room for twice its size, with CR LF line
  // ends; returns the end of the copy.
  static char* CopyLines(char* to, std::string_view text);
  bool ok() const { return ok_; }

 private:
  static constexpr size_t kCapacity = size_t{1} << 20;
  static constexpr size_t kShortPiece = 64;
  static constexpr size_t kFillBlock = 32;
  static uint64_t Load8(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
  }
  // The bytes of WORD that are '\n' have their top bit set; above the first
  // one a bit may be set wrongly, below it never.
  static uint64_t LineEndBits(uint64_t word) {
    uint64_t x = word ^ 0x0A0A0A0A0A0A0A0AULL;
    return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
  }
  static bool HasLineEnd(const char* p, size_t n) {
    if (n < 8) {
      bool found = false;
      for (size_t i = 0; i < n; ++i) found |= p[i] == '\n';
      return found;
    }
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      if (LineEndBits(Load8(p + i))) return true;
    }
    return i < n && LineEndBits(Load8(p + n - 8));
  }
  // Copies N bytes, N at most kShortPiece, with loads and stores that may
  // overlap but stay inside both ranges.
  static void CopyShort(char* to, const char* from, size_t n) {
    if (n > 32) {
      std::memcpy(to, from, 16);
      std::memcpy(to + 16, from + 16, 16);
      std::memcpy(to + n - 32, from + n - 32, 16);
      std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 16) {
      std::memcpy(to, from, 16);
      std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else {
      for (size_t i = 0; i < n; ++i) to[i] = from[i];
    }
  }
  void WriteLong(std::string_view text);
  void WriteRawLong(std::string_view text);
  void FillLong(char fill, size_t count);
  // Makes room for N more bytes, N at most kCapacity.
  void Reserve(size_t n);
  void Spill();

  TextWriter& writer_;
  std::unique_ptr<char[]> buffer_;
  // The free part of the buffer; empty before the first piece and after a
  // failure, so that only the out-of-line path runs then.
  char* next_ = nullptr;
  char* end_ = nullptr;
  bool ok_ = true;
};

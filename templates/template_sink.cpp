/*
 * Holds the slow paths of the sinks: the inline methods in the header take short pieces that fit,
 * and the rest comes here. Reserve allocates the buffer on first use and calls Spill when a piece
 * no longer fits. After a failed write Spill leaves next_ equal to end_, so later pieces come here
 * too and the loops stop on ok_.
 */
#include "templates/template_sink.h"

#include <algorithm>
#include <bit>

void TemplateSink::WriteFill(char fill, size_t count) {
  char chunk[256];
  std::fill_n(chunk, std::min(count, sizeof chunk), fill);
  while (count > 0) {
    size_t n = std::min(count, sizeof chunk);
    Write(std::string_view(chunk, n));
    count -= n;
  }
}

TextWriterSink::TextWriterSink(TextWriter& writer) : writer_(writer) {}

void TextWriterSink::Reserve(size_t n) {
  if (!buffer_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(kCapacity);
    next_ = buffer_.get();
    end_ = next_ + kCapacity;
  }
  if (static_cast<size_t>(end_ - next_) < n) Spill();
}

void TextWriterSink::WriteLong(std::string_view text) {
  while (ok_ && !text.empty()) {
    // At worst every character is a line end and takes two bytes.
    size_t n = std::min(text.size(), kCapacity / 2);
    Reserve(2 * n);
    if (!ok_) return;
    next_ = CopyLines(next_, text.substr(0, n));
    text.remove_prefix(n);
  }
}

void TextWriterSink::WriteRawLong(std::string_view text) {
  while (ok_ && !text.empty()) {
    size_t n = std::min(text.size(), kCapacity);
    Reserve(n);
    if (!ok_) return;
    std::memcpy(next_, text.data(), n);
    next_ += n;
    text.remove_prefix(n);
  }
}

char* TextWriterSink::CopyLines(char* to, std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
  while (n > 0) {
    // Up to the next line end, eight bytes at a time.
    size_t k = 0;
    uint64_t bits = 0;
    for (; k + 8 <= n; k += 8) {
      bits = LineEndBits(Load8(p + k));
      if (bits) break;
    }
    if (bits) {
      // The lowest set bit marks the first line end because the word is loaded little-endian: bits
      // of 0x8000 have 15 trailing zeros, and 15 / 8 gives offset 1.
      k += static_cast<size_t>(std::countr_zero(bits)) / 8;
    } else {
      while (k < n && p[k] != '\n') ++k;
    }
    if (k <= kShortPiece) {
      CopyShort(to, p, k);
    } else {
      std::memcpy(to, p, k);
    }
    to += k;
    if (k == n) break;
    *to++ = '\r';
    *to++ = '\n';
    p += k + 1;
    n -= k + 1;
  }
  return to;
}

void TextWriterSink::FillLong(char fill, size_t count) {
  // A line end takes two bytes in text mode, so it goes through Write, which converts it; fill_n
  // below would store bare '\n' characters.
  if (fill == '\n') {
    TemplateSink::WriteFill(fill, count);
    return;
  }
  while (ok_ && count > 0) {
    size_t n = std::min(count, kCapacity);
    Reserve(n);
    if (!ok_) return;
    std::fill_n(next_, n, fill);
    next_ += n;
    count -= n;
  }
}

void TextWriterSink::Spill() {
  if (!buffer_) return;
  size_t used = static_cast<size_t>(next_ - buffer_.get());
  // The text is in text mode already: it goes to the file, past the writer.
  if (ok_ && used > 0) ok_ = writer_.file().Write(std::string_view(buffer_.get(), used));
  next_ = buffer_.get();
  end_ = ok_ ? next_ + kCapacity : next_;
}

bool TextWriterSink::Flush() {
  Spill();
  return ok_;
}

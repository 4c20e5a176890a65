/*
 * Converts between CR LF in files and LF in memory. The reader takes characters from a buffer that
 * Fill() tops up chunk by chunk; the writer cuts its text at each LF and passes the pieces to the
 * file. Printf formats first and then goes through Write, so its line ends are converted too.
 */
#include "base/text_file.h"

#include <cstdarg>
#include <cstdio>

namespace {
constexpr size_t kReadChunk = 65536;
}

TextReader::TextReader(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}

TextReader::TextReader(std::string text) : buffer_(std::move(text)), eof_(true) {}

bool TextReader::Fill() {
  if (eof_ || failed_ || !file_) return false;
  // Only bytes already read are dropped: a CR waiting at pos_ moves to the front and stays
  // readable.
  buffer_.erase(0, pos_);
  pos_ = 0;
  size_t old_size = buffer_.size();
  buffer_.resize(old_size + kReadChunk);
  std::optional<size_t> got = file_->Read(std::span<char>(buffer_.data() + old_size, kReadChunk));
  if (!got) {
    failed_ = true;
    buffer_.resize(old_size);
    return false;
  }
  buffer_.resize(old_size + *got);
  if (*got == 0) eof_ = true;
  return *got > 0;
}

bool TextReader::ReadLine(std::string& out, size_t max_chars) {
  out.clear();
  if (max_chars == 0) return false;
  // A longer line comes in parts: with max_chars 3, "abcd\n" gives "abc", then "d\n". A dropped CR
  // does not count.
  while (out.size() < max_chars) {
    if (pos_ >= buffer_.size() && !Fill()) break;
    char c = buffer_[pos_];
    if (c == '\r') {
      // A CR is dropped only when an LF follows it; look ahead across the buffer end.
      if (pos_ + 1 >= buffer_.size()) (void)Fill();
      if (pos_ + 1 < buffer_.size() && buffer_[pos_ + 1] == '\n') {
        ++pos_;
        continue;
      }
    }
    ++pos_;
    out += c;
    if (c == '\n') break;
  }
  return !out.empty();
}

TextWriter::TextWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}

bool TextWriter::Write(std::string_view text) {
  // The file buffers, so the pieces between line ends go to it as they are.
  for (size_t lf; (lf = text.find('\n')) != std::string_view::npos; text.remove_prefix(lf + 1)) {
    if (lf > 0 && !file_->Write(text.substr(0, lf))) return false;
    if (!file_->Write("\r\n")) return false;
  }
  return text.empty() || file_->Write(text);
}

bool TextWriter::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // An argument list can be walked only once, so the measuring pass gets a copy.
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0) {
    va_end(args);
    return false;
  }
  // The extra byte is for vsnprintf's closing null, cut off again below.
  std::string text(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  text.resize(static_cast<size_t>(needed));
  return Write(text);
}

bool TextWriter::Flush() { return file_->Flush(); }

bool TextWriter::Close() { return file_->Close(); }

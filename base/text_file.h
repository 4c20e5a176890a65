#pragma once
// DOS text mode: reading drops the CR of a CR LF pair,
// writing turns every LF into CR LF.

#include <memory>
#include <string>
#include <string_view>

#include "base/platform.h"

class TextReader {
 public:
  explicit TextReader(std::unique_ptr<InputFile> file);
  // Reads TEXT, already in memory.
  explicit TextReader(std::string text);
  // fgets: at most max_chars characters, up to and including a '\n'.
  // False at end of file or on a read error.
  [[nodiscard]] bool ReadLine(std::string& out, size_t max_chars);
  bool failed() const { return failed_; }

 private:
  [[nodiscard]] bool Fill();
  std::unique_ptr<InputFile> file_;
  std::string buffer_;
  size_t pos_ = 0;
  bool eof_ = false;
  bool failed_ = false;
};

class TextWriter {
 public:
  explicit TextWriter(std::unique_ptr<OutputFile> file);
  // LF becomes CR LF.
  [[nodiscard]] bool Write(std::string_view text);
  [[nodiscard, gnu::format(printf, 2, 3)]] bool Printf(const char* format, ...);
  [[nodiscard]] bool Flush();
  [[nodiscard]] bool Close();
  OutputFile& file() { return *file_; }

 private:
  std::unique_ptr<OutputFile> file_;
};

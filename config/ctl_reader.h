#pragma once
// The line loop and argument forms shared by the krvx.ctl reader and its
// block readers. One line counter serves the whole file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/text_file.h"

struct CtlReader {
  explicit CtlReader(TextReader& f) : file(f) {}
  TextReader& file;
  int line_number = 0;
  std::string line;  // the current line, tabs expanded
  std::string word;  // its keyword as written
  int word_column = 0;
};

// Reads on to the next line that is neither empty nor a comment, counting
// every line read; sets word and word_column. False at the end of the file.
[[nodiscard]] bool NextCtlLine(CtlReader& r, int& pos);

// The quoted value after pos (ReadBraces, messages naming the keyword).
std::string ReadQuoted(CtlReader& r, int& pos);
// The next word after pos.
std::string ReadWord(const CtlReader& r, int& pos);
// Whether the next non-blank character after pos is a double quote.
bool QuoteFollows(const CtlReader& r, int pos);

// Leading blanks, an optional sign, decimal digits up to the first other
// character; no digits give 0. Wraps instead of overflowing, so the low bits
// of the result are those of the written number.
int64_t ParseDecimal(std::string_view text);

enum class YesNo { kYes, kNo, kOther };
YesNo ParseYesNo(std::string_view word);

// "Wrong token" for the current keyword.
void ReportWrongToken(const CtlReader& r);
// "No handler" for the sentinel at index.
void ReportNoHandler(const CtlReader& r, size_t index);

// Reads the lines of a block up to its END line or the end of the file. The
// keywords end with "END" and the sentinel; handle(index, pos) takes every
// other keyword and returns false after an error it reported. The word after
// END must be end_word (else end_message is printed with the line number);
// the sentinel and unknown words are reported. False after any error.
[[nodiscard]] bool ReadBlock(CtlReader& r, std::span<const std::string_view> keywords,
                             std::string_view end_word, const char* end_message,
                             const std::function<bool(size_t index, int pos)>& handle);
// The same with OWN words of our own beside the table, so that the table's
// numbers (which messages print) stay as they are; handle gets them as
// keywords.size() + 1 + their index.
[[nodiscard]] bool ReadBlock(CtlReader& r, std::span<const std::string_view> keywords,
                             std::span<const std::string_view> own, std::string_view end_word,
                             const char* end_message,
                             const std::function<bool(size_t index, int pos)>& handle);

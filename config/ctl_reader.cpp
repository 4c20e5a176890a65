/*
 * Walks the lines of a control file and hands each keyword to the code that understands it.
 * NextCtlLine loads a line and its keyword into the shared CtlReader, and the argument readers
 * then work on that same line, moving pos past what they took. ReadBlock loops over this until the
 * END line, so arguments must be read before the next NextCtlLine call replaces the line.
 */
#include "config/ctl_reader.h"

#include "base/ascii.h"
#include "base/console.h"
#include "base/lex.h"
#include "config/config_messages.h"

bool NextCtlLine(CtlReader& r, int& pos) {
  while (WGets(r.line, r.file)) {
    ++r.line_number;
    int start = SkipWhitespace(r.line, 0);
    if (static_cast<size_t>(start) >= r.line.size() || r.line[start] == ';') continue;
    r.word_column = start;
    pos = GetToken(r.line, r.word, start);
    return true;
  }
  return false;
}

std::string ReadQuoted(CtlReader& r, int& pos) {
  // ReadBraces names the keyword in its messages, so value starts out holding the keyword.
  std::string value = r.word;
  pos = ReadBraces(r.line, value, SkipWhitespace(r.line, pos), r.line_number);
  return value;
}

std::string ReadWord(const CtlReader& r, int& pos) {
  std::string word;
  pos = GetToken(r.line, word, SkipWhitespace(r.line, pos));
  return word;
}

bool QuoteFollows(const CtlReader& r, int pos) {
  size_t at = static_cast<size_t>(SkipWhitespace(r.line, pos));
  return at < r.line.size() && r.line[at] == '"';
}

int64_t ParseDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  // Unsigned arithmetic wraps, so "-1" becomes 2^64 - 1 here and -1 after the cast.
  if (negative) value = 0 - value;
  return static_cast<int64_t>(value);
}

YesNo ParseYesNo(std::string_view word) {
  if (EqualsIgnoringCase(word, "Yes")) return YesNo::kYes;
  if (EqualsIgnoringCase(word, "No")) return YesNo::kNo;
  return YesNo::kOther;
}

void ReportWrongToken(const CtlReader& r) {
  ConsolePrint(kWrongToken, r.word.c_str(), r.line_number, r.word_column);
}

void ReportNoHandler(const CtlReader& r, size_t index) {
  ConsolePrint(kNoHandler, static_cast<int>(index), r.word.c_str(), r.line_number);
}

bool ReadBlock(CtlReader& r, std::span<const std::string_view> keywords, std::string_view end_word,
               const char* end_message, const std::function<bool(size_t index, int pos)>& handle) {
  return ReadBlock(r, keywords, {}, end_word, end_message, handle);
}

bool ReadBlock(CtlReader& r, std::span<const std::string_view> keywords,
               std::span<const std::string_view> own_keywords, std::string_view end_word,
               const char* end_message, const std::function<bool(size_t index, int pos)>& handle) {
  // keywords needs at least two entries. With five, END is 3, the sentinel 4, an unknown word 5,
  // and own words start at 6, so the ranges do not meet.
  const size_t end = keywords.size() - 2;
  const size_t sentinel = keywords.size() - 1;
  // Reading goes on after a bad line, so one pass reports further mistakes in the block and still
  // gets past its END line.
  bool ok = true;
  int pos = 0;
  while (NextCtlLine(r, pos)) {
    size_t index = LookupKeyword(keywords, r.word);
    if (index == keywords.size()) {
      const size_t own = LookupKeyword(own_keywords, r.word);
      if (own < own_keywords.size()) index = keywords.size() + 1 + own;
    }
    if (index == end) {
      if (EqualsIgnoringCase(ReadWord(r, pos), end_word)) return ok;
      ConsolePrint(end_message, r.line_number);
      return false;
    }
    if (index == sentinel) {
      ReportNoHandler(r, index);
      ok = false;
    } else if (index == keywords.size()) {
      ReportWrongToken(r);
      ok = false;
    } else if (!handle(index, pos)) {
      ok = false;
    }
  }
  return ok;
}

#pragma once
// The line and word routines every control file is read with.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/text_file.h"

// A line holds at most this many characters, as read and after tab expansion.
inline constexpr size_t kMaxLineChars = 1023;

// Index of the first character at or after pos that is not a space or tab;
// may be line.size().
int SkipWhitespace(std::string_view line, int pos);
// Copies from pos up to the first space, tab or end into word; returns the
// index where copying stopped.
int GetToken(std::string_view line, std::string& word, int pos);

// Reads the next line (pieces of at most 1023 characters), trailing newlines,
// blanks and tabs removed, tabs expanded to multiples of 8. False at end.
[[nodiscard]] bool WGets(std::string& line, TextReader& file);

// An in-memory text read line by line.
struct MemText {
  const char* data = nullptr;
  uint32_t size = 0;
  uint32_t pos = 0;
};
[[nodiscard]] bool MemGets(std::string& line, MemText& text);
// MemGets for a text that is written back: the line keeps every byte, NUL
// bytes included, and is never cut, so nothing of it is lost on the rewrite.
// Leaves LastRawLine as it was.
[[nodiscard]] bool MemGetsWhole(std::string& line, MemText& text);
// The line MemGetsWhole would read, before its tabs are expanded: a view of
// text's bytes.
[[nodiscard]] bool NextRawLine(MemText& text, std::string_view& raw);
// Expands the tabs of such a line as MemGetsWhole does, into line.
void ExpandWholeTabs(std::string_view raw, std::string& line);

// The line as WGets or MemGets last read it, trailing blanks removed, before
// tab expansion. Text after a NUL byte is dropped by both. MemGets cuts a
// longer line at 1023 characters but steps past all of it.
const std::string& LastRawLine();

// Extracts the double-quoted value after pos into name (which holds the
// keyword for the messages); returns the position after the value. Prints
// "[ERROR] No definition..." or "[ERROR] No closing brace..." on stdout.
int ReadBraces(std::string_view line, std::string& name, int pos, int line_number);

// A keyword table ends with its sentinel entry ("D_U_M_M_Y"), which matches
// but has no handler. Returns the index of the first entry equal to word
// ignoring ASCII case, or table.size() when the word is unknown.
size_t LookupKeyword(std::span<const std::string_view> table, std::string_view word);

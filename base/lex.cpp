/*
 * Cuts text into lines and lines into words. The readers take lines from a TextReader or a MemText
 * and strip trailing blanks, and all but NextRawLine expand tabs; SkipWhitespace, GetToken and
 * ReadBraces then walk a line by position, each returning where the next can go on. WGets and
 * MemGets share one static buffer, which LastRawLine hands out, while MemGetsWhole works on views
 * and leaves it alone.
 */
#include "base/lex.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "base/console.h"
#include "base/lex_messages.h"

namespace {

// The line as last read, trailing blanks removed, tabs not expanded.
std::string t_line_buf;

// Positions before the line count as 0 and those past it as its end, so the scans below never
// index outside it.
size_t Clamp(std::string_view line, int pos) {
  if (pos < 0) return 0;
  return std::min(static_cast<size_t>(pos), line.size());
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Text after a NUL byte is not part of the line.
void CutAtNul(std::string& text) {
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
}

// A tab moves to the next multiple of 8; the result is cut at LIMIT.
void ExpandTabs(std::string_view raw, std::string& out, size_t limit = kMaxLineChars) {
  if (raw.find('	') == std::string_view::npos) {
    out.assign(raw.substr(0, std::min(raw.size(), limit)));
    return;
  }
  out.clear();
  for (char c : raw) {
    if (out.size() >= limit) break;
    if (c == '\t') {
      // The column is counted in the expanded text, since earlier tabs have widened it: at column
      // 3 a tab adds 5 blanks, at column 8 a full 8.
      size_t spaces = 8 - out.size() % 8;
      out.append(std::min(spaces, limit - out.size()), ' ');
    } else {
      out += c;
    }
  }
}

}  // namespace

int SkipWhitespace(std::string_view line, int pos) {
  size_t i = Clamp(line, pos);
  while (i < line.size() && IsBlank(line[i])) ++i;
  return static_cast<int>(i);
}

// Leading blanks are not skipped: started on one, it yields an empty word and the same position,
// so SkipWhitespace has to run first.
int GetToken(std::string_view line, std::string& word, int pos) {
  size_t i = Clamp(line, pos);
  size_t start = i;
  while (i < line.size() && !IsBlank(line[i])) ++i;
  word.assign(line.substr(start, i - start));
  return static_cast<int>(i);
}

bool WGets(std::string& line, TextReader& file) {
  if (!file.ReadLine(t_line_buf, kMaxLineChars)) return false;
  CutAtNul(t_line_buf);
  while (!t_line_buf.empty() &&
         (t_line_buf.back() == '\n' || t_line_buf.back() == ' ' || t_line_buf.back() == '\t')) {
    t_line_buf.pop_back();
  }
  // Expansion goes into the caller's string, so t_line_buf keeps its tabs for LastRawLine.
  ExpandTabs(t_line_buf, line);
  return true;
}

bool MemGets(std::string& line, MemText& text) {
  if (text.pos >= text.size) return false;
  uint32_t end = text.pos;
  while (end < text.size && text.data[end] != '\r' && text.data[end] != '\n') ++end;
  // A longer line is cut, but the reader still steps past all of it.
  t_line_buf.assign(text.data + text.pos, std::min<size_t>(end - text.pos, kMaxLineChars));
  text.pos = end;
  if (text.pos < text.size) {
    ++text.pos;
    if (text.pos < text.size && text.data[text.pos] == '\n') ++text.pos;
  }
  CutAtNul(t_line_buf);
  while (!t_line_buf.empty() && IsBlank(t_line_buf.back())) t_line_buf.pop_back();
  ExpandTabs(t_line_buf, line);
  return true;
}

bool NextRawLine(MemText& text, std::string_view& raw) {
  if (text.pos >= text.size) return false;
  const char* start = text.data + text.pos;
  const size_t left = text.size - text.pos;
  // Most lines end in CR LF: find the LF, then a CR before it.
  const void* lf = std::memchr(start, '\n', left);
  size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : left;
  // The search stops at the LF, so a CR found here ends the line even when it stands alone: "a\rb"
  // gives "a", then "b".
  if (const void* cr = std::memchr(start, '\r', length)) {
    length = static_cast<size_t>(static_cast<const char*>(cr) - start);
  }
  raw = std::string_view(start, length);
  // Moves by the untrimmed length, so blanks dropped from raw below are still stepped past.
  text.pos += static_cast<uint32_t>(length);
  if (text.pos < text.size) {
    ++text.pos;
    if (text.pos < text.size && text.data[text.pos] == '\n') ++text.pos;
  }
  while (!raw.empty() && IsBlank(raw.back())) raw.remove_suffix(1);
  return true;
}

void ExpandWholeTabs(std::string_view raw, std::string& line) {
  ExpandTabs(raw, line, std::string::npos);
}

bool MemGetsWhole(std::string& line, MemText& text) {
  std::string_view raw;
  if (!NextRawLine(text, raw)) return false;
  ExpandWholeTabs(raw, line);
  return true;
}

const std::string& LastRawLine() { return t_line_buf; }

// On entry name is the keyword, so messages are printed before it is overwritten. With the line
// Path "ab" x and pos 4, the quotes are at 5 and 8, name becomes ab and 9 is returned. Without a
// closing quote, name takes the rest of the line.
int ReadBraces(std::string_view line, std::string& name, int pos, int line_number) {
  size_t open = line.find('"', Clamp(line, pos));
  if (open == std::string_view::npos) {
    ConsolePrint(kNoDefinition, name.c_str(), line_number);
    name.clear();
    return static_cast<int>(line.size());
  }
  size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) {
    ConsolePrint(kNoClosingBrace, name.c_str());
    name.assign(line.substr(open + 1));
    return static_cast<int>(line.size());
  }
  name.assign(line.substr(open + 1, close - open - 1));
  return static_cast<int>(close + 1);
}

size_t LookupKeyword(std::span<const std::string_view> table, std::string_view word) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (EqualsIgnoringCase(table[i], word)) return i;
  }
  return table.size();
}

#include "areas/description.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "base/ascii.h"
#include "base/lex.h"
#include "base/text_file.h"
#include "base/upload_text.h"

namespace {

bool IsKilled(std::string_view line, const std::vector<std::string>& desc_kill) {
  return std::any_of(desc_kill.begin(), desc_kill.end(),
                     [&](const std::string& kill) { return EqualsIgnoringCase(line, kill); });
}

bool IsWrapSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Every position of the line, every pair at each position: the first
// occurrence at or after the position is overwritten. A pair's next
// occurrence is remembered until a change could have moved it, so a line
// without matches costs one search per pair.
void ReplaceStrings(std::string& line,
                    const std::vector<std::pair<std::string, std::string>>& pairs) {
  constexpr size_t kNone = std::string::npos;
  constexpr size_t kStale = std::string::npos - 1;
  std::vector<size_t> next(pairs.size(), kStale);
  for (size_t i = 0; i < line.size(); ++i) {
    for (size_t p = 0; p < pairs.size(); ++p) {
      const std::string& from = pairs[p].first;
      const std::string& to = pairs[p].second;
      if (from.empty()) continue;
      if (next[p] == kStale || (next[p] != kNone && next[p] < i)) next[p] = line.find(from, i);
      size_t at = next[p];
      if (at == kNone) continue;
      size_t k = std::min(from.size(), to.size());
      bool changed = false;
      for (size_t c = 0; c < from.size(); ++c) {
        char want = c < k ? to[c] : ' ';
        if (line[at + c] != want) {
          line[at + c] = want;
          changed = true;
        }
      }
      if (!changed) continue;
      // An occurrence that ends before the change is still the first one;
      // any other remembered result may be out of date.
      for (size_t q = 0; q < pairs.size(); ++q) {
        if (next[q] == kStale) continue;
        if (next[q] == kNone || next[q] + pairs[q].first.size() > at) next[q] = kStale;
      }
    }
  }
}

void Strip(std::string& line, const WrapDef& wrap) {
  for (char& ch : line) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 31 && c <= 127) continue;
    if ((wrap.strip_mode & kStripC) != 0 && ((c >= 128 && c <= 175) || (c >= 224 && c <= 241))) {
      continue;
    }
    if (wrap.leave.find(ch) != std::string::npos) continue;
    ch = ' ';
  }
}

// Leading whitespace of each line dropped, runs inside a line made one blank,
// one blank between lines; a line's trailing whitespace leaves its blank.
std::string JoinLines(const DescLines& lines) {
  std::string text;
  for (const DescLine& line : lines) {
    const std::string_view s = line.text;
    size_t i = 0;
    while (i < s.size() && IsWrapSpace(s[i])) ++i;
    if (i == s.size()) continue;
    if (!text.empty() && text.back() != ' ') text.push_back(' ');
    while (i < s.size()) {
      if (IsWrapSpace(s[i])) {
        text.push_back(' ');
        while (i < s.size() && IsWrapSpace(s[i])) ++i;
      } else {
        text.push_back(s[i++]);
      }
    }
  }
  return text;
}

}  // namespace

DescLines ReadDescFile(std::string_view path, const Config& config, FileSystem& files,
                       MemoryTally& tally) {
  DescLines lines;
  std::unique_ptr<InputFile> file = files.OpenRead(path);
  if (!file) return lines;
  {
    TextReader reader(UploadTextToCp437(ReadUploadBytes(*file)));
    file.reset();
    std::string line;
    while (WGets(line, reader)) {
      if (IsKilled(line, config.desc_kill)) continue;
      AppendLine(lines, line, tally);
    }
  }
  TrimTrailingEmpty(lines, tally);
  // The extracted copy is of no further use, whatever it held.
  (void)files.RemoveFile(path);
  return lines;
}

bool CheckDescription(const DescLines& lines, uint8_t check_mode) {
  if ((check_mode & kCheckNever) != 0) return false;
  if ((check_mode & kCheckAccepted) == 0) return true;
  for (const DescLine& line : lines) {
    for (char ch : line.text) {
      auto c = static_cast<unsigned char>(ch);
      if (!((c >= 31 && c <= 175) || (c >= 224 && c <= 240))) return false;
    }
  }
  return true;
}

void ReplaceAndStrip(std::string& line, const WrapDef& wrap) {
  if (!wrap.replace.empty()) ReplaceStrings(line, wrap.replace);
  if ((wrap.strip_mode & kStripI) != 0) Strip(line, wrap);
}

DescLines Rewrap(const DescLines& lines, uint16_t width, MemoryTally& tally) {
  std::string text = JoinLines(lines);
  const size_t n = text.size();
  DescLines out;
  size_t start = 0;
  size_t length = 0;
  for (;;) {
    size_t pos = start + length;
    size_t end = pos;
    while (end < n && text[end] == ' ') ++end;
    while (end < n && text[end] != ' ') ++end;
    size_t count = end - pos;
    if (count == 0) break;
    if (length + count < width) {
      length += count;
      continue;
    }
    if (length == 0) length = count;
    AppendLine(out, std::string_view(text).substr(start, length), tally);
    start += length;
    if (start < n) ++start;  // the blank between the words
    length = 0;
  }
  AppendLine(out, std::string_view(text).substr(start), tally);
  return out;
}

void ManipulateDescription(DescLines& lines, const WrapDef& wrap, MemoryTally& tally) {
  if (!CheckDescription(lines, wrap.check_mode)) return;
  for (DescLine& line : lines) ReplaceAndStrip(line.text.Own(), wrap);
  if (wrap.wrap_len != 0) lines = Rewrap(lines, wrap.wrap_len, tally);
}

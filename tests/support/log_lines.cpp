/*
 * Turns log text back into entries. ParseLog cuts the text with LogTextLines, hands the lines to
 * ParseLogLine and keeps, in order, those that parse. The views from LogTextLines point into the
 * caller's text, while a LogEntry holds its own copy.
 */
#include "support/log_lines.h"

namespace {

// The level marks, level 0 first.
constexpr std::string_view kLevelMarks = "!\xFB-\x04+x";
// "M dd Mon hh:mm:ss " before the module tag "KVXn ".
constexpr size_t kTagAt = 18;
constexpr size_t kTextAt = 23;

}  // namespace

void PrintTo(const LogEntry& entry, std::ostream* os) {
  *os << "{" << entry.module << ", " << entry.level << ", \"" << entry.text << "\"}";
}

std::vector<std::string_view> LogTextLines(std::string_view log) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < log.size()) {
    size_t end = log.find("\r\n", pos);
    if (end == std::string_view::npos) end = log.size();
    lines.push_back(log.substr(pos, end - pos));
    // A last line without CR LF puts pos past the end, which stops the loop.
    pos = end + 2;
  }
  return lines;
}

std::optional<LogEntry> ParseLogLine(std::string_view line) {
  // The length test comes first so that positions 0 and 21 can be read below.
  if (line.size() < kTextAt || line.compare(kTagAt, 3, "KVX") != 0) return std::nullopt;
  size_t level = kLevelMarks.find(line[0]);
  return LogEntry{line[kTagAt + 3] - '0',
                  level == std::string_view::npos ? -1 : static_cast<int>(level),
                  std::string(line.substr(kTextAt))};
}

std::vector<LogEntry> ParseLog(std::string_view log) {
  std::vector<LogEntry> entries;
  for (std::string_view line : LogTextLines(log)) {
    if (std::optional<LogEntry> entry = ParseLogLine(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

#pragma once
// Reads back what a test logged. A log line is "M dd Mon hh:mm:ss KVXn text":
// the mark M gives the level, n the module.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct LogEntry {
  int module;
  int level;  // -1 for a mark of no level
  std::string text;
  bool operator==(const LogEntry&) const = default;
};

void PrintTo(const LogEntry& entry, std::ostream* os);

// The lines of a log's text, each without its CR LF; a last line without
// one counts too.
std::vector<std::string_view> LogTextLines(std::string_view log);
// The line's module, level and text; nullopt for a line without the prefix
// (the frames of the start and end banners).
std::optional<LogEntry> ParseLogLine(std::string_view line);
// Every line of the log that has the prefix, in order.
std::vector<LogEntry> ParseLog(std::string_view log);

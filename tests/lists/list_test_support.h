#pragma once
// Shared by the engine and list writer tests: a log that the tests read
// back, templates parsed from text, and records built in one line.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/log.h"
#include "base/text_file.h"
#include "model/file_area.h"
#include "model/file_record.h"
#include "support/fake_platform.h"
#include "support/log_lines.h"
#include "support/test_platform.h"
#include "templates/template.h"

namespace list_test {

// The text with every LF preceded by CR, as a list file holds it.
inline std::string CrLf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

using LogLine = LogEntry;

// Levels below LEVELS of every module go to korvex.log; by default not trace
// (5), which would log a line per template node.
class LoggedTest : public ::testing::Test {
 protected:
  explicit LoggedTest(int levels = 5) : console_(platform_, false), log_(platform_, console_) {
    LogSwitchTable all{};
    for (auto& module : all) {
      for (int level = 0; level < levels; ++level) module[level] = 1;
    }
    log_.SetSwitches(all);
    EXPECT_TRUE(log_.Open("korvex.log"));
    SetActiveLog(&log_);
    log_start_ = platform_.Content("korvex.log").value_or("").size();
  }
  ~LoggedTest() override { SetActiveLog(nullptr); }

  // The lines logged since the test began, without their prefix.
  std::vector<LogLine> LogLines() {
    return ParseLog(platform_.Content("korvex.log").value_or("").substr(log_start_));
  }

  FakePlatform platform_;
  Console console_;
  Log log_;
  size_t log_start_ = 0;
};

// TEXT parsed as a template file.
inline TemplateParts Parse(const std::string& text) {
  TextReader reader(std::make_unique<MemoryInputFile>(text));
  std::optional<TemplateParts> parts = ParseTemplate(reader);
  EXPECT_TRUE(parts.has_value());
  return parts.value_or(TemplateParts{});
}

// The whole template as one node list (for templates without markers).
inline TemplateNodes Nodes(const std::string& text) { return Parse(text).after; }

inline FileRecord Record(std::string_view name, uint64_t size, std::vector<std::string> lines = {},
                         uint8_t flags = 0) {
  FileRecord record;
  EXPECT_TRUE(record.name.Set(name));
  record.size = size;
  record.flags = flags;
  for (std::string& line : lines) record.lines.push_back(DescLine{std::move(line)});
  return record;
}

struct Date {
  int year, month, day;
};

// Appends a record dated DATE, with the age class it has on day TODAY.
inline FileRecord& AddDatedRecord(FileArea& area, std::string_view name, uint64_t size, Date date,
                                  std::vector<std::string> lines, uint32_t today) {
  area.records.push_back(Record(name, size, std::move(lines)));
  FileRecord& record = area.records.back();
  record.day = static_cast<uint16_t>(date.day);
  record.month = static_cast<uint16_t>(date.month);
  record.year = static_cast<uint16_t>(date.year % 100);
  record.day_number = TodayNumber(date.year, date.month, date.day);
  record.flags = AgeClass(record.day_number, today);
  return record;
}

}  // namespace list_test

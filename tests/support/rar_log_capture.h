#pragma once
// Captures the READRAR lines of a log, level and text, for the tests of the
// RAR readers of both formats.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/log.h"
#include "support/fake_platform.h"
#include "support/log_lines.h"

struct LogLine {
  int level;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

inline void PrintTo(const LogLine& line, std::ostream* os) {
  *os << "(" << line.level << ", \"" << line.text << "\")";
}

// Every READRAR level goes to a log file on a fake disk; Lines() reads it back.
class RarLogCapture {
 public:
  RarLogCapture() : console_(platform_, false), log_(platform_, console_) {
    LogSwitchTable switches{};
    for (size_t level = 0; level < 6; ++level) switches[kModReadRar][level] = 1;
    log_.SetSwitches(switches);
    EXPECT_TRUE(log_.Open("rar.log"));
    SetActiveLog(&log_);
  }
  ~RarLogCapture() { SetActiveLog(nullptr); }

  std::vector<LogLine> Lines() const {
    std::vector<LogLine> lines;
    for (const LogEntry& entry : ParseLog(platform_.Content("rar.log").value_or(""))) {
      if (entry.module == kModReadRar) lines.push_back({entry.level, entry.text});
    }
    return lines;
  }

 private:
  FakePlatform platform_;
  Console console_;
  Log log_;
};

#pragma once
// Shared by the database tests: a log over a FakePlatform that gives back its
// KORVEX lines.

#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/log.h"
#include "support/fake_platform.h"
#include "support/log_lines.h"

class DatabaseLogCapture {
 public:
  DatabaseLogCapture() : console_(log_platform_, false), log_(log_platform_, console_) {
    LogSwitchTable t{};
    for (int level = 0; level < 6; ++level) t[kModKorvex][static_cast<size_t>(level)] = 1;
    log_.SetSwitches(t);
    SetActiveLog(&log_);
    (void)log_.Open("test.log");
  }
  ~DatabaseLogCapture() { SetActiveLog(nullptr); }

  // The KORVEX lines as "<level> <text>".
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const LogEntry& entry : ParseLog(log_platform_.Content("test.log").value_or(""))) {
      if (entry.module != kModKorvex || entry.level < 0) continue;
      out.push_back(std::to_string(entry.level) + " " + entry.text);
    }
    return out;
  }

 private:
  FakePlatform log_platform_;
  Console console_;
  Log log_;
};

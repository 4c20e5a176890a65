#pragma once
// Shared by the database tests: a log over a FakePlatform that gives back its
// KORVEX lines.

#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/log.h"
#include "support/fake_platform.h"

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
    static constexpr std::string_view kMarks = "!\xFB-\x04+x";
    std::string log = log_platform_.Content("test.log").value_or("");
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < log.size()) {
      size_t end = log.find("\r\n", pos);
      if (end == std::string::npos) end = log.size();
      std::string line = log.substr(pos, end - pos);
      pos = end + 2;
      if (line.size() < 23 || line.compare(18, 4, "KVX0") != 0) continue;
      size_t level = kMarks.find(line[0]);
      if (level == std::string_view::npos) continue;
      out.push_back(std::to_string(level) + " " + line.substr(23));
    }
    return out;
  }

 private:
  FakePlatform log_platform_;
  Console console_;
  Log log_;
};

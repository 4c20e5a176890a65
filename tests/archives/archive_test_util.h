#pragma once
// Shared by the tests of the archiver runs, the description operations and
// the archive description sources: a fake platform with an open log that
// reads back as "<module> <level> <text>", and small builders.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/log.h"
#include "base/macro_string.h"
#include "model/file_record.h"
#include "support/fake_platform.h"

namespace archive_test {

using Texts = std::vector<std::string>;

inline Texts TextsOf(const DescLines& lines) {
  Texts texts;
  for (const DescLine& line : lines) texts.push_back(line.text);
  return texts;
}

// The command lines the fake platform was asked to run, in order.
inline Texts CommandLines(const FakePlatform& platform) {
  Texts out;
  for (const RecordedCommand& c : platform.commands()) out.push_back(c.line);
  return out;
}

inline MacroString Macro(std::string text) {
  MacroString ms;
  ms.text = std::move(text);
  EXPECT_TRUE(ParseMacroString(ms, 1));
  return ms;
}

// Every module and level switched on.
class LoggedPlatform {
 public:
  LoggedPlatform() : console_(platform, false), log_(platform, console_) {
    LogSwitchTable t{};
    for (auto& module : t) {
      for (int level = 0; level < 6; ++level) module[level] = 1;
    }
    log_.SetSwitches(t);
    SetActiveLog(&log_);
    EXPECT_TRUE(log_.Open("test.log"));
  }
  ~LoggedPlatform() { SetActiveLog(nullptr); }

  // The log lines so far as "<module> <level> <text>"; the log starts afresh.
  Texts Messages() {
    static constexpr char kLevelMarks[] = "!\xFB-\x04+x";
    log_.Close();
    std::string log = platform.Content("test.log").value_or("");
    Texts out;
    size_t pos = 0;
    while (pos < log.size()) {
      size_t end = log.find("\r\n", pos);
      if (end == std::string::npos) end = log.size();
      std::string line = log.substr(pos, end - pos);
      pos = end + 2;
      if (line.size() < 23 || line.compare(18, 3, "KVX") != 0) continue;
      size_t level = std::string_view(kLevelMarks).find(line[0]);
      out.push_back(std::string(1, line[21]) + " " + std::to_string(level) + " " +
                    line.substr(23));
    }
    platform.AddFile("test.log", "");
    EXPECT_TRUE(log_.Open("test.log"));
    return out;
  }

  FakePlatform platform;

 private:
  Console console_;
  Log log_;
};

}  // namespace archive_test

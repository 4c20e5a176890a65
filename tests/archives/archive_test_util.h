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
#include "support/log_lines.h"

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
    log_.Close();
    Texts out;
    for (const LogEntry& entry : ParseLog(platform.Content("test.log").value_or(""))) {
      out.push_back(
          std::to_string(entry.module) + " " + std::to_string(entry.level) + " " + entry.text);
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

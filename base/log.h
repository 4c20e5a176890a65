#pragma once
// The one reporting function, lprintf, and the log file behind it.

#include <array>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/console.h"
#include "base/platform.h"
#include "base/text_file.h"

enum LogModule : int {
  kModKorvex = 0,
  kModReadMax = 1,
  kModReadTpl = 2,
  kModReadBbs = 3,
  kModReadFile = 4,
  kModReadDiz = 5,
  kModReadRar = 6,
  kModReadZip = 7,
  kModWriteLst = 8,
};
inline constexpr int kLogModuleCount = 9;

enum LogLevel : int {
  kLevelMajor = 0,
  kLevelError = 1,
  kLevelWarning = 2,
  kLevelProgress = 3,
  kLevelDetail = 4,
  kLevelTrace = 5,
};

// Per module: bytes 0-7 the log-file switches of levels 0-7, bytes 8-15 the
// screen switches.
using LogSwitches = std::array<uint8_t, 16>;
using LogSwitchTable = std::array<LogSwitches, kLogModuleCount>;

class Log {
 public:
  Log(Platform& platform, Console& console);
  ~Log();

  void SetSwitches(const LogSwitchTable& switches) { switches_ = switches; }
  const LogSwitchTable& switches() const { return switches_; }

  // Appends to PATH; writes an empty line and the start line. On failure
  // prints "FATAL: log file not opened!".
  [[nodiscard]] bool Open(std::string_view path);
  // Writes the finish line and closes; does nothing when not open.
  void Close();
  bool is_open() const { return file_ != nullptr; }

  // While on, the screen echo goes to the status screen's log window, and
  // the lines it took are kept (the last kWindowLinesKept). Turning it off
  // writes them to standard output as the echo would have, after a line
  // that counts the ones no longer kept: the normal screen then shows what
  // the run would have shown without the status screen.
  void SetScreenRouting(bool on);
  bool screen_routing() const { return screen_routing_; }
  // False when the window is no longer shown: the routing ends there and
  // the line is echoed.
  using LogWindowSink = std::function<bool(std::string_view text, uint8_t attribute)>;
  void SetLogWindow(LogWindowSink sink) { log_window_ = std::move(sink); }
  static constexpr size_t kWindowLinesKept = 1000;

  void VPrint(int module, int level, const char* format, va_list args);
  // TEXT as a major line of the program's own module in the log file,
  // whatever the switches say; nothing when no log is open.
  void Record(std::string_view text);
  // Whether a line of this module and level would reach the file or the screen.
  bool Wants(int module, int level) const;

 private:
  FileSystem& files_;  // the log file
  Clock& clock_;       // the time of each line
  Console& console_;
  void WriteFileLine(char mark, int module, std::string_view message);

  LogSwitchTable switches_{};
  std::unique_ptr<TextWriter> file_;
  struct WindowLine {
    int level;
    std::string text;
  };
  void Echo(int level, std::string_view message);

  bool screen_routing_ = false;
  LogWindowSink log_window_;
  std::deque<WindowLine> window_lines_;
  unsigned long window_lines_dropped_ = 0;
};

// The log that lprintf writes to; none means lprintf drops everything.
Log* ActiveLog();
void SetActiveLog(Log* log);

// False when lprintf(module, level, ...) would write nothing: callers in hot
// loops skip building its arguments. Levels out of range answer true, since
// lprintf reports them.
bool LogWants(int module, int level);

[[gnu::format(printf, 3, 4)]] void lprintf(int module, int level, const char* format, ...);

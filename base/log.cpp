/*
 * Sends levelled report lines to a log file, the console or a status-screen window. lprintf finds
 * the active log through a global pointer, asks Wants whether the line has a destination, and
 * hands it to VPrint, which formats it once and routes it by the module's switches. Lines the
 * window accepts are also queued, so that leaving screen routing can replay them on the console.
 * lprintf has no effect until SetActiveLog has been called, and file output also needs a
 * successful Open.
 */
#include "base/log.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "base/calendar.h"
#include "base/log_messages.h"

namespace {

struct LevelStyle {
  char mark;
  int mark_colour;
  int text_colour;
  uint8_t window_attribute;
};

// Indexed by level. The size is also the bound that StyleOf, VPrint and Wants test levels against,
// and VPrint repeats it as a literal 5, so these must change together.
constexpr std::array<LevelStyle, 6> kLevelStyles = {{
    {'!', 13, 15, 0x1F},
    {'\xFB', 14, 11, 0x1B},
    {'-', 11, 13, 0x1D},
    {'\x04', 11, 9, 0x1B},
    {'+', 9, 9, 0x1B},
    {'x', 9, 9, 0x1B},
}};
constexpr LevelStyle kBadLevelStyle = {'!', 4, 9, 0x1B};

LevelStyle StyleOf(int level) {
  if (level >= 0 && level < static_cast<int>(kLevelStyles.size())) {
    return kLevelStyles[static_cast<size_t>(level)];
  }
  return kBadLevelStyle;
}

std::string FrameLine(std::string_view title, int tail) {
  std::string line = "! ";
  line.append(14, '\xC4');
  line.append(title);
  line.append(static_cast<size_t>(tail), '\xC4');
  line.push_back('\n');
  return line;
}

Log* g_active_log = nullptr;

}  // namespace

Log::Log(Platform& platform, Console& console)
    : files_(platform), clock_(platform), console_(console) {}

Log::~Log() {
  // Another log may have become active since, so the pointer is cleared only if it is this one. No
  // finish line is written here; that is left to Close.
  if (g_active_log == this) g_active_log = nullptr;
}

bool Log::Open(std::string_view path) {
  // A file still open is dropped without its finish line, and queued window lines are discarded
  // rather than replayed.
  file_.reset();
  screen_routing_ = false;
  window_lines_.clear();
  window_lines_dropped_ = 0;
  std::unique_ptr<OutputFile> out;
  if (!path.empty()) out = files_.OpenWrite(path, WriteMode::kAppend);
  if (!out) {
    console_.Print("%s", kLogNotOpened);
    return false;
  }
  file_ = std::make_unique<TextWriter>(std::move(out));
  // Write errors on the log are ignored.
  (void)file_->Write("\n");
  (void)file_->Write(FrameLine(kLogStartTitle, 14));
  (void)file_->Flush();
  return true;
}

void Log::Close() {
  if (!file_) return;
  (void)file_->Write(FrameLine(kLogFinishTitle, 13));
  (void)file_->Close();
  file_.reset();
}

void Log::SetScreenRouting(bool on) {
  bool was_on = screen_routing_;
  screen_routing_ = on;
  // Only a change from on to off replays the queue. Turning routing on, even when it is already
  // on, starts with an empty one.
  if (on || !was_on) {
    window_lines_.clear();
    window_lines_dropped_ = 0;
    return;
  }
  std::deque<WindowLine> lines = std::move(window_lines_);
  window_lines_.clear();
  if (window_lines_dropped_ > 0) {
    console_.SetForeground(7);
    if (window_lines_dropped_ == 1) {
      console_.Write(kLogWindowEarlierOne);
    } else {
      console_.Print(kLogWindowEarlier, window_lines_dropped_);
    }
    window_lines_dropped_ = 0;
  }
  for (const WindowLine& line : lines) Echo(line.level, line.text);
}

void Log::Echo(int level, std::string_view message) {
  LevelStyle style = StyleOf(level);
  console_.SetForeground(style.mark_colour);
  console_.Write(std::string_view(&style.mark, 1));
  console_.Write(" ");
  console_.SetForeground(style.text_colour);
  console_.Write(message);
  console_.Write("\n");
}

void Log::VPrint(int module, int level, const char* format, va_list args) {
  LevelStyle style = StyleOf(level);
  if (level < 0 || level >= static_cast<int>(kLevelStyles.size())) {
    // Shows the call as written: module, level, format.
    std::string call = std::to_string(level) + "," + format;
    // Module 3, level 9 and format "x" are reported as "[BUG] lprintf(3,9,x,...);". The nested
    // call uses a valid level, so it goes no deeper.
    lprintf(kModKorvex, kLevelWarning, kLogBadLevel, module, call.c_str());
  }
  // Levels 6 and 7 have switches that are always off; others have none.
  if (module < 0 || module >= kLogModuleCount || level < 0 || level > 5) return;
  const LogSwitches& sw = switches_[static_cast<size_t>(module)];
  bool to_file = sw[static_cast<size_t>(level)] != 0 && file_ != nullptr;
  // Level 3 reads byte 3 for the file and byte 11 for the screen.
  bool to_screen = sw[8 + static_cast<size_t>(level)] != 0;
  if (!to_file && !to_screen) return;

  std::string message = FormatMessage(format, args);
  if (to_file) WriteFileLine(style.mark, module, message);
  if (to_screen) {
    if (screen_routing_ && log_window_ && log_window_(message, style.window_attribute)) {
      // After 1003 accepted lines the queue holds the last 1000 and the count is 3.
      if (window_lines_.size() == kWindowLinesKept) {
        window_lines_.pop_front();
        ++window_lines_dropped_;
      }
      window_lines_.push_back({level, std::move(message)});
    } else {
      // Routing ends before this line is echoed, so the older queued lines are printed first and
      // the order is kept.
      if (screen_routing_) SetScreenRouting(false);
      Echo(level, message);
    }
  }
}

void Log::WriteFileLine(char mark, int module, std::string_view message) {
  LocalTime now = clock_.Now();
  std::string month(MonthAbbrev(now.month));
  char prefix[64];
  // The module must be a single digit: 8 gives the character '8'. VPrint's range check ensures
  // this.
  std::snprintf(prefix, sizeof prefix, kLogLinePrefix, mark, now.day, month.c_str(), now.hour,
                now.minute, now.second, '0' + module);
  (void)file_->Write(prefix);
  (void)file_->Write(message);
  (void)file_->Write("\n");
}

void Log::Record(std::string_view text) {
  if (!file_) return;
  WriteFileLine(kLevelStyles[kLevelMajor].mark, kModKorvex, text);
  (void)file_->Flush();
}

// Has to agree with the tests in VPrint: lprintf drops a line for good when this returns false.
bool Log::Wants(int module, int level) const {
  if (level < 0 || level >= static_cast<int>(kLevelStyles.size())) return true;
  if (module < 0 || module >= kLogModuleCount) return false;
  const LogSwitches& sw = switches_[static_cast<size_t>(module)];
  return (sw[static_cast<size_t>(level)] != 0 && file_ != nullptr) ||
         sw[8 + static_cast<size_t>(level)] != 0;
}

bool LogWants(int module, int level) {
  const Log* log = g_active_log;
  return log != nullptr && log->Wants(module, level);
}

Log* ActiveLog() { return g_active_log; }
void SetActiveLog(Log* log) { g_active_log = log; }

void lprintf(int module, int level, const char* format, ...) {
  Log* log = g_active_log;
  // Most trace lines are off: they cost no formatting.
  if (!log || !log->Wants(module, level)) return;
  va_list args;
  va_start(args, format);
  log->VPrint(module, level, format, args);
  va_end(args);
}

/*
 * Sends CP437 text either to a sink or to the terminal, and formats messages for both routes.
 * Colours and translation are decided once, when a console is built. Terminal writes and flushes
 * take one process-wide mutex, and the free functions reach whichever console is installed at the
 * moment of the call.
 */
#include "base/console.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/cp437.h"
#include "base/platform_posix.h"

namespace {

// PC colour order (blue before red) to ANSI colour order (red before blue).
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Colours 8-15 use the bright base: foreground 12 is 90 + kPcToAnsi[4] = 91.
std::string Sgr(int colour, int dark_base, int bright_base) {
  int code = (colour < 8 ? dark_base : bright_base) + kPcToAnsi[colour & 7];
  return "\x1b[" + std::to_string(code) + "m";
}

std::atomic<Console*> installed_console{nullptr};

}  // namespace

Console::Console(Terminal& terminal, bool colour_build)
    : terminal_(terminal),
      colours_on_(colour_build && terminal.StdoutIsTerminal()),
      translate_(terminal.StdoutIsTerminal() && terminal.TerminalIsUtf8()) {}

void Console::SetForeground(int colour) {
  // The colour is recorded even with colours off, because the sink gets it through attribute().
  foreground_ = colour & 0x0F;
  if (colours_on_) Emit(Sgr(foreground_, 30, 90));
}

void Console::SetBackground(int colour) {
  background_ = colour & 0x0F;
  if (colours_on_) Emit(Sgr(background_, 40, 100));
}

void Console::ResetColours() {
  foreground_ = 7;
  background_ = 0;
  if (colours_on_) Emit("\x1b[0m");
}

std::string FormatMessage(const char* format, va_list args) {
  constexpr size_t kMessageMax = 1023;
  char buffer[kMessageMax + 1];
  va_list copy;
  // vsnprintf uses up the list it reads, so it works on a copy and the caller's stays usable.
  va_copy(copy, args);
  int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  // n is the length the whole text would have had, which can exceed what the buffer holds.
  return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), kMessageMax));
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatMessage(format, args);
  va_end(args);
  return text;
}

void Console::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatMessage(format, args);
  va_end(args);
  Write(text);
}

void Console::Write(std::string_view cp437_bytes) {
  if (sink_ && sink_(cp437_bytes, static_cast<uint8_t>(attribute()))) return;
  if (translate_) {
    Emit(Cp437StringToUtf8(cp437_bytes));
  } else {
    Emit(cp437_bytes);
  }
}

void Console::Flush() {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  terminal_.FlushStdout();
}

void Console::Emit(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  terminal_.WriteStdout(bytes);
}

std::mutex& TerminalMutex() {
  static std::mutex mutex;
  return mutex;
}

Console& TheConsole() {
  // The default platform and console are built only when a call finds none installed.
  if (Console* console = installed_console.load()) return *console;
  static PosixPlatform platform;
  static Console console(platform, false);
  return console;
}

void SetConsole(Console* console) { installed_console.store(console); }

void ConsolePrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatMessage(format, args);
  va_end(args);
  TheConsole().Write(text);
}

// Remembers the console it replaces, so nested scopes must end in reverse order.
ScopedConsole::ScopedConsole(Console& console) : previous_(installed_console.load()) {
  SetConsole(&console);
}

ScopedConsole::~ScopedConsole() { SetConsole(previous_); }

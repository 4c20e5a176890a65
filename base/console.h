#pragma once
// Console output: texts are CP437. A terminal gets them translated to its
// locale, in colour when the build has colours; a pipe or a file gets the
// bytes unchanged and no colour codes.

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "base/platform.h"

class Console {
 public:
  Console(Terminal& terminal, bool colour_build);

  void SetForeground(int colour);  // 0-15, PC colours
  void SetBackground(int colour);
  // Back to the terminal's own colours (at the end of a run).
  void ResetColours();
  int attribute() const { return background_ * 16 + foreground_; }

  // Formats into 1024 bytes: a longer message is cut to 1023 characters.
  // While set, text goes to the sink with the current attribute instead of
  // standard output (the status screen while it is drawn); text that the
  // sink refuses (false) goes to standard output after all.
  using Sink = std::function<bool(std::string_view cp437_bytes, uint8_t attribute)>;
  void SetSink(Sink sink) { sink_ = std::move(sink); }

  [[gnu::format(printf, 2, 3)]] void Print(const char* format, ...);
  void Write(std::string_view cp437_bytes);
  void Flush();

  bool colours_on() const { return colours_on_; }
  bool translates() const { return translate_; }

 private:
  void Emit(std::string_view bytes);
  Terminal& terminal_;
  bool colours_on_;
  bool translate_;
  Sink sink_;
  int foreground_ = 7;
  int background_ = 0;
};

// Held around every write to the terminal: the clock thread draws too.
std::mutex& TerminalMutex();

// The process's console, for the messages that go to
// standard output. Until SetConsole installs one, a console without colours
// over a process-wide PosixPlatform. Tests install their own with
// ScopedConsole.
Console& TheConsole();
// nullptr goes back to the default console.
void SetConsole(Console* console);

[[gnu::format(printf, 1, 2)]] void ConsolePrint(const char* format, ...);

// A message formatted for the console or the log: cut to 1023 characters,
// empty when the format fails. ARGS is left for the caller to end.
[[gnu::format(printf, 1, 0)]] std::string FormatMessage(const char* format, va_list args);
// The same, from the arguments themselves.
[[gnu::format(printf, 1, 2)]] std::string FormatText(const char* format, ...);

class ScopedConsole {
 public:
  explicit ScopedConsole(Console& console);
  ~ScopedConsole();
  ScopedConsole(const ScopedConsole&) = delete;
  ScopedConsole& operator=(const ScopedConsole&) = delete;

 private:
  Console* previous_;
};

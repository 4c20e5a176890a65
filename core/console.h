#pragma once
// Console output: texts are CP437. A terminal gets them translated to its
// locale, in colour when the build has colours; a pipe or a file gets the
// bytes unchanged and no colour codes.

#include <string_view>

#include "core/platform.h"

class Console {
 public:
  Console(Platform& platform, bool colour_build);

  void SetForeground(int colour);  // 0-15, PC colours
  void SetBackground(int colour);
  int attribute() const { return background_ * 16 + foreground_; }

  [[gnu::format(printf, 2, 3)]] void Print(const char* format, ...);
  void Write(std::string_view cp437_bytes);
  void Flush();

  bool colours_on() const { return colours_on_; }

 private:
  Platform& platform_;
  bool colours_on_;
  bool translate_;
  int foreground_ = 7;
  int background_ = 0;
};

// The process's console, for the messages the specification sends to
// standard output. Tests install their own with ScopedConsole.
Console& TheConsole();
void SetConsole(Console* console);

[[gnu::format(printf, 1, 2)]] void ConsolePrint(const char* format, ...);

class ScopedConsole {
 public:
  explicit ScopedConsole(Console& console);
  ~ScopedConsole();
  ScopedConsole(const ScopedConsole&) = delete;
  ScopedConsole& operator=(const ScopedConsole&) = delete;

 private:
  Console* previous_;
};

#pragma once
// Giving the terminal back. While the status screen holds the terminal
// (alternate screen, cursor hidden, echo off), every way the program ends
// must undo that: a normal exit, exit(), and the signals that end it.

#include <string_view>

class TerminalControl {
 public:
  virtual ~TerminalControl() = default;
  // Turns off the echo of typed keys, and arms RESTORE: until Release, an
  // exit or an ending signal writes it to standard output and puts the echo
  // back before the program ends as it would have.
  virtual void Hold(std::string_view restore) = 0;
  // Puts the echo back and disarms; the caller has written RESTORE itself.
  virtual void Release() = 0;
  // True once after the program was stopped (Ctrl-Z, which gives the
  // terminal back like an ending) and continued while held: the holder must
  // send its screen again from scratch.
  virtual bool TakeRedrawRequest() { return false; }
  // True once after the terminal changed its size while held: the holder
  // must see whether its screen still fits.
  virtual bool TakeResize() { return false; }
};

// The real terminal on standard input and output.
class PosixTerminalControl : public TerminalControl {
 public:
  void Hold(std::string_view restore) override;
  void Release() override;
  bool TakeRedrawRequest() override;
  bool TakeResize() override;

 private:
  // Catches SIGWINCH from the first hold on (platform_terminal_resize.cpp).
  static void WatchResizes();
};

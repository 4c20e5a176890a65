#pragma once
// Turns the cell buffer into ANSI output for a real terminal: the alternate
// screen while the status screen is shown, the 16 PC colours as the 16 ANSI
// colours, CP437 translated to UTF-8 when the locale wants it, and only the
// cells that changed since the last update.

#include <string>
#include <string_view>

#include "base/screen_buffer.h"

class ScreenRenderer {
 public:
  explicit ScreenRenderer(bool utf8) : utf8_(utf8) {}

  // Alternate screen, cursor hidden, no autowrap; the next Update sends
  // every cell.
  std::string Enter();
  // The cells that differ from what the terminal shows.
  std::string Update(const ScreenBuffer& screen);
  // Colours reset, autowrap and cursor back, normal screen.
  static std::string_view Leave();

  // The bytes that show one cell's character: never a control the terminal
  // would act on.
  std::string_view Glyph(uint8_t ch) const;
  // SGR for a PC attribute: foreground low four bits, background high four.
  static std::string Sgr(uint8_t attr);

 private:
  bool utf8_;
  bool shown_valid_ = false;
  ScreenBuffer shown_;
};

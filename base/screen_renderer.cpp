/*
 * Turns a ScreenBuffer into terminal escape sequences, sending only the cells that changed. Enter
 * comes first and marks the kept copy invalid, so the next Update sends the whole screen; later
 * ones compare with shown_ and then replace it. The caller must therefore write each result to the
 * terminal, or call Enter again.
 */
#include "base/screen_renderer.h"

#include <array>
#include <cstdio>

#include "base/cp437.h"

namespace {

// PC colour order (blue before red) to ANSI colour order (red before blue).
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Automatic wrap is turned off so that a character in the last column cannot scroll the screen.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

std::string CursorTo(int row, int col) {
  char buffer[40];
  // Terminal positions count from 1: row 0, column 0 gives "1;1".
  std::snprintf(buffer, sizeof buffer, "\x1b[%d;%dH", row + 1, col + 1);
  return buffer;
}

}  // namespace

std::string ScreenRenderer::Enter() {
  shown_valid_ = false;
  return kEnter;
}

std::string_view ScreenRenderer::Leave() { return kLeave; }

std::string ScreenRenderer::Sgr(uint8_t attr) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x0F;
  // For 0x1E, foreground 14 is bright, 90 + 3 = 93, and background 1 is 40 + 4 = 44.
  int fg_code = (fg < 8 ? 30 : 90) + kPcToAnsi[static_cast<size_t>(fg & 7)];
  int bg_code = (bg < 8 ? 40 : 100) + kPcToAnsi[static_cast<size_t>(bg & 7)];
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "\x1b[0;%d;%dm", fg_code, bg_code);
  return buffer;
}

std::string_view ScreenRenderer::Glyph(uint8_t ch) const {
  if (utf8_) {
    // The controls that the translation keeps as themselves get their PC glyph.
    switch (ch) {
      case 0x07: return "\xe2\x80\xa2";
      case 0x08: return "\xe2\x97\x98";
      case 0x09: return "\xe2\x97\x8b";
      case 0x0A: return "\xe2\x97\x99";
      case 0x0D: return "\xe2\x99\xaa";
      case 0x1B: return "\xe2\x86\x90";
      default: return Cp437ToUtf8(ch);
    }
  }
  // Sent raw, these bytes could act on the terminal instead of filling one column.
  if (ch < 0x20 || ch == 0x7F) return " ";
  static constexpr std::array<char, 256> kBytes = [] {
    std::array<char, 256> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    return bytes;
  }();
  return std::string_view(&kBytes[ch], 1);
}

std::string ScreenRenderer::Update(const ScreenBuffer& screen) {
  std::string out;
  int at_row = -1;
  int at_col = -1;
  // No attribute equals -1, so the first changed cell always sends its colours.
  int attr = -1;
  for (int row = 0; row < ScreenBuffer::kRows; ++row) {
    for (int col = 0; col < ScreenBuffer::kCols; ++col) {
      const ScreenCell& cell = screen.at(row, col);
      if (shown_valid_ && shown_.at(row, col) == cell) continue;
      // Neighbouring changes need one move; after column 79 at_col is 80, so the next row gets its
      // own.
      if (row != at_row || col != at_col) out += CursorTo(row, col);
      if (cell.attr != attr) {
        out += Sgr(cell.attr);
        attr = cell.attr;
      }
      out += Glyph(cell.ch);
      at_row = row;
      at_col = col + 1;
    }
  }
  shown_ = screen;
  shown_valid_ = true;
  return out;
}

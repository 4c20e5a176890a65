/*
 * Keeps the text screen as one array of cells and changes it by direct writes or by console
 * output. Direct writes take a position and leave the cursor alone; ConsoleWrite works at the
 * cursor, and NextConsoleRow moves it down or scrolls through ScrollUp. The cursor column may
 * reach kCols, which marks a full row whose wrap is still to come.
 */
#include "base/screen_buffer.h"

#include <algorithm>

std::string ScreenBuffer::RowText(int row) const {
  std::string text;
  if (row < 0 || row >= kRows) return text;
  text.reserve(kCols);
  for (int col = 0; col < kCols; ++col) text.push_back(static_cast<char>(at(row, col).ch));
  return text;
}

void ScreenBuffer::WriteChars(int row, int col, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    // Stops at the first cell outside: "abcd" at column 78 writes "ab", and a negative column
    // writes nothing.
    if (!InRange(row, c)) break;
    cells_[Index(row, c)].ch = static_cast<uint8_t>(text[i]);
  }
}

void ScreenBuffer::WriteChars(int row, int col, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (!InRange(row, c)) break;
    cells_[Index(row, c)] = ScreenCell{static_cast<uint8_t>(text[i]), attr};
  }
}

void ScreenBuffer::SetAttributes(int row, int col, int count, uint8_t attr) {
  for (int c = col; c < col + count && InRange(row, c); ++c) cells_[Index(row, c)].attr = attr;
}

void ScreenBuffer::Fill(int row, int col, int count, ScreenCell cell) {
  for (int c = col; c < col + count && InRange(row, c); ++c) cells_[Index(row, c)] = cell;
}

void ScreenBuffer::ScrollUp(int top, int left, int bottom, int right, ScreenCell fill) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kCols - 1);
  if (top > bottom || left > right) return;
  // Going downwards, each row is read before it is overwritten; the other direction would spread
  // the bottom row over the region.
  for (int row = top; row < bottom; ++row) {
    for (int col = left; col <= right; ++col) cells_[Index(row, col)] = cells_[Index(row + 1, col)];
  }
  for (int col = left; col <= right; ++col) cells_[Index(bottom, col)] = fill;
}

void ScreenBuffer::SetCursor(int row, int col) {
  cursor_row_ = std::clamp(row, 0, kRows - 1);
  // Clamping to column 79 also cancels a pending wrap.
  cursor_col_ = std::clamp(col, 0, kCols - 1);
}

void ScreenBuffer::NextConsoleRow() {
  cursor_col_ = 0;
  if (cursor_row_ < kRows - 1) {
    ++cursor_row_;
  } else {
    ScrollUp(0, 0, kRows - 1, kCols - 1, ScreenCell{0, 0x00});
  }
}

void ScreenBuffer::ConsoleWrite(std::string_view text, uint8_t attr) {
  for (char ch : text) {
    if (ch == '\n') {
      NextConsoleRow();
    } else if (ch == '\r') {
      cursor_col_ = 0;
    } else {
      // The wrap waits for a next character: 80 characters leave the column at 80, so a line end
      // right after them moves down one row, not two.
      if (cursor_col_ >= kCols) NextConsoleRow();
      cells_[Index(cursor_row_, cursor_col_)] = ScreenCell{static_cast<uint8_t>(ch), attr};
      ++cursor_col_;
    }
  }
}

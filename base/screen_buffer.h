#pragma once
// The 80 x 25 text screen as cells of a CP437 character and a PC attribute
// (background in the high four bits, foreground in the low four). Writes
// are clipped at the end of their row; nothing wraps except console output.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const ScreenCell&) const = default;
};

class ScreenBuffer {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  // Blanks in 0x07, cursor at row 0, column 0.
  ScreenBuffer() { cells_.fill(ScreenCell{}); }

  const ScreenCell& at(int row, int col) const { return cells_[Index(row, col)]; }
  // The characters of one row.
  std::string RowText(int row) const;

  // Characters only: the cells keep their attribute.
  void WriteChars(int row, int col, std::string_view text);
  void WriteChars(int row, int col, std::string_view text, uint8_t attr);
  void SetAttributes(int row, int col, int count, uint8_t attr);
  void Fill(int row, int col, int count, ScreenCell cell);
  // Moves rows top+1..bottom of columns left..right up one row; the bottom
  // row becomes FILL. Bounds are inclusive.
  void ScrollUp(int top, int left, int bottom, int right, ScreenCell fill);

  int cursor_row() const { return cursor_row_; }
  // A full row leaves the cursor on its last column until the next character.
  int cursor_col() const { return cursor_col_ < kCols ? cursor_col_ : kCols - 1; }
  void SetCursor(int row, int col);

  // Console output at the cursor: LF moves to column 0 of the next row, CR
  // to column 0 of this one; a row that is full continues on the next. Past
  // row 24 the whole screen scrolls up, the new row character 0 in 0x00.
  void ConsoleWrite(std::string_view text, uint8_t attr);

 private:
  static size_t Index(int row, int col) {
    return static_cast<size_t>(row) * kCols + static_cast<size_t>(col);
  }
  static bool InRange(int row, int col) {
    return row >= 0 && row < kRows && col >= 0 && col < kCols;
  }
  void NextConsoleRow();

  std::array<ScreenCell, kRows * kCols> cells_;
  int cursor_row_ = 0;
  int cursor_col_ = 0;  // kCols: the row is full, the next character wraps
};

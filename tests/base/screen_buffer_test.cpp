/*
 * Checks the 25 by 80 grid of characters and attributes, written in two ways. WriteChars puts text
 * at a given place, cuts it at the row's end and takes no account of the cursor, while
 * ConsoleWrite starts at the cursor, moves it, wraps and scrolls.
 */
#include "base/screen_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScreenBufferTest, StartsBlankInLightGreyWithTheCursorHome) {
  ScreenBuffer screen;
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));
  EXPECT_EQ(screen.at(12, 40), (ScreenCell{' ', 0x07}));
  EXPECT_EQ(screen.cursor_row(), 0);
  EXPECT_EQ(screen.cursor_col(), 0);
}

TEST(ScreenBufferTest, WritesAreClippedAtTheEndOfTheRow) {
  ScreenBuffer screen;
  // Columns 77, 78 and 79 take "abc"; "def" is dropped and does not run on into row 4.
  screen.WriteChars(3, 77, "abcdef", 0x1E);
  EXPECT_EQ(screen.RowText(3).substr(77), "abc");
  EXPECT_EQ(screen.at(3, 79), (ScreenCell{'c', 0x1E}));
  EXPECT_EQ(screen.RowText(4), std::string(80, ' '));
}

TEST(ScreenBufferTest, WriteWithoutAttributeKeepsTheCellsAttribute) {
  ScreenBuffer screen;
  // The count of 2 covers columns 0 and 1, so "x" in column 1 gets 0x1C and "y" in column 2 keeps
  // the initial 0x07.
  screen.SetAttributes(0, 0, 2, 0x1C);
  screen.WriteChars(0, 1, "xy");
  EXPECT_EQ(screen.at(0, 1), (ScreenCell{'x', 0x1C}));
  EXPECT_EQ(screen.at(0, 2), (ScreenCell{'y', 0x07}));
}

TEST(ScreenBufferTest, ScrollMovesOnlyTheRectangle) {
  ScreenBuffer screen;
  for (int row = 0; row < 4; ++row) {
    screen.WriteChars(row, 0, std::string(6, static_cast<char>('a' + row)), 0x10);
  }
  // The corners are inclusive: rows 1 to 3, columns 1 to 4. Columns 0 and 5 stay, so row 1 reads
  // "b", "cccc", "b", and the fill cell goes into row 3.
  screen.ScrollUp(1, 1, 3, 4, ScreenCell{'.', 0x1B});
  EXPECT_EQ(screen.RowText(0).substr(0, 6), "aaaaaa");
  EXPECT_EQ(screen.RowText(1).substr(0, 6), "bccccb");
  EXPECT_EQ(screen.RowText(2).substr(0, 6), "cddddc");
  EXPECT_EQ(screen.RowText(3).substr(0, 6), "d....d");
  EXPECT_EQ(screen.at(3, 1), (ScreenCell{'.', 0x1B}));
  EXPECT_EQ(screen.at(3, 0).attr, 0x10);
}

TEST(ScreenBufferTest, ConsoleWriteMovesTheCursorOnNewlineAndCarriageReturn) {
  ScreenBuffer screen;
  screen.SetCursor(2, 5);
  // The newline also returns to column 0, so "cd" starts row 3; the carriage return goes back
  // there and "X" replaces "c".
  screen.ConsoleWrite("ab\ncd\rX", 0x0E);
  EXPECT_EQ(screen.RowText(2).substr(5, 2), "ab");
  EXPECT_EQ(screen.RowText(3).substr(0, 2), "Xd");
  EXPECT_EQ(screen.at(3, 0), (ScreenCell{'X', 0x0E}));
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_col(), 1);
}

TEST(ScreenBufferTest, ConsoleNewlineOnTheLastRowScrollsTheWholeScreenWithZeroCells) {
  ScreenBuffer screen;
  screen.WriteChars(0, 0, "top", 0x07);
  screen.WriteChars(1, 0, "second", 0x1F);
  screen.SetCursor(24, 0);
  screen.ConsoleWrite("last\nnext", 0x0A);
  EXPECT_EQ(screen.RowText(0).substr(0, 6), "second");
  EXPECT_EQ(screen.at(0, 0).attr, 0x1F);
  EXPECT_EQ(screen.RowText(23).substr(0, 4), "last");
  EXPECT_EQ(screen.RowText(24).substr(0, 4), "next");
  // Cells scrolled in are zero in both fields, unlike the space with 0x07 of a new screen.
  EXPECT_EQ(screen.at(24, 4), (ScreenCell{0, 0x00}));
  EXPECT_EQ(screen.at(24, 79), (ScreenCell{0, 0x00}));
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_col(), 4);
}

TEST(ScreenBufferTest, ConsoleTextPastTheLastColumnContinuesOnTheNextRow) {
  ScreenBuffer screen;
  screen.SetCursor(0, 78);
  screen.ConsoleWrite("ab", 0x07);
  // A full row does not wrap until the next character comes.
  EXPECT_EQ(screen.cursor_row(), 0);
  EXPECT_EQ(screen.cursor_col(), 79);
  screen.ConsoleWrite("c", 0x07);
  EXPECT_EQ(screen.RowText(0).substr(78), "ab");
  EXPECT_EQ(screen.at(1, 0).ch, 'c');
  // A newline right after a full row makes one line break, not two.
  screen.SetCursor(5, 79);
  screen.ConsoleWrite("z\nq", 0x07);
  EXPECT_EQ(screen.at(6, 0).ch, 'q');
}

}  // namespace

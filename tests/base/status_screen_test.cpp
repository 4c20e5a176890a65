/*
 * Tests TextStatusScreen, an 80 by 25 text screen kept as a cell buffer and sent to the terminal
 * through the platform. Most tests draw it, call one operation and read the cells back through
 * Snapshot; the later ones look at the bytes sent and at the hold and release calls on the
 * terminal. Draw must come first, since operations on a screen that is not drawn are dropped, and
 * Close or the destructor gives the terminal back. A clock thread may write the elapsed time
 * beside the calling thread, so the tests with a clock poll for results and read the output under
 * the terminal lock.
 */
#include "base/status_screen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/log.h"
#include "base/screen_renderer.h"
#include "support/fake_platform.h"

namespace {

std::string Rep(int count, char ch) { return std::string(static_cast<size_t>(count), ch); }

// The template, written out cell for cell from the screen's layout table.
std::vector<std::string> ExpectedTemplate() {
  // The rows hold PC character set bytes, one per cell, so a column number is also an index into
  // the string. The text tests below rely on these positions.
  std::vector<std::string> rows(25);
  rows[0] = "\xC9\xCD FileArea " + Rep(46, '\xCD') + "\xBB\xDA\xC4 File " + Rep(12, '\xC4') +
            "\xBF";
  // The area pane lies between the frames in columns 0 and 58, the file pane between those in
  // columns 59 and 79.
  for (int row = 1; row <= 15; ++row)
    rows[row] = "\xBA" + Rep(57, ' ') + "\xBA\xB3" + Rep(19, ' ') + "\xB3";
  rows[16] = "\xC7\xC4 Current Progress" + Rep(39, '\xC4') + "\xBD\xC0" + Rep(19, '\xC4') + "\xB4";
  // Two empty bars: 54 cells in columns 3 to 56 for the overall progress, and 17 cells in columns
  // 61 to 77 for the current step.
  rows[17] = "\xBA  " + Rep(54, '\xB1') + "    " + Rep(17, '\xB1') + " \xB3";
  rows[18] = "\xC7\xC4 Tracking " + Rep(28, '\xC4') + "\xBF  Elapsed time      00:00:00" +
             Rep(10, ' ') + "\xB3";
  std::string left = "\xBA" + Rep(39, ' ');
  rows[19] = left + "\xC3\xC4 Statistics " + Rep(25, '\xC4') + "\xB4";
  // The zeros mark where right-aligned numbers end: column 57 for counts and column 76 for sizes.
  rows[20] = left + "\xB3  Files" + Rep(9, ' ') + "0   Size" + Rep(11, ' ') + "0  \xB3";
  rows[21] = left + "\xB3  New" + Rep(11, ' ') + "0   Size" + Rep(11, ' ') + "0  \xB3";
  rows[22] = left + "\xB3  Offline" + Rep(7, ' ') + "0 \xDA" + Rep(19, '\xC4') + "\xB4";
  rows[23] = left + "\xB3  Memory" + Rep(8, ' ') + "0 \xB3 Korvexium 1.09a   \xB3";
  rows[24] = "\xC8" + Rep(39, '\xCD') + "\xCF" + Rep(18, '\xCD') + "\xCF" + Rep(19, '\xCD') +
             "\xBE";
  return rows;
}

// Label attributes of the template; every other cell is 0x1B.
uint8_t ExpectedTemplateAttr(int row, int col) {
  struct Run {
    int row, first, last;
    uint8_t attr;
  };
  // Rows and columns count from 0 and both ends are included: {0, 3, 10} covers the eight letters
  // of "FileArea". Runs on one row do not overlap, so the first match decides.
  static constexpr Run kRuns[] = {
      {0, 3, 10, 0x1A},   {0, 62, 65, 0x1A},  {16, 3, 18, 0x1E},  {17, 3, 56, 0x1E},
      {17, 61, 77, 0x1E}, {18, 3, 10, 0x1E},  {19, 43, 52, 0x1E}, {20, 43, 47, 0x1A},
      {20, 61, 64, 0x1A}, {21, 43, 45, 0x1A}, {21, 61, 64, 0x1A}, {22, 43, 49, 0x1C},
      {23, 43, 48, 0x1E}, {23, 61, 77, 0x1F},
  };
  for (const Run& run : kRuns) {
    if (run.row == row && col >= run.first && col <= run.last) return run.attr;
  }
  return 0x1B;
}

// Gives each test a freshly drawn UTF-8 screen without terminal control. Row and Cell take a new
// snapshot at each call, so they show the state after the latest operation.
class StatusScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { screen_.Draw(); }
  std::string Row(int row) { return screen_.Snapshot().RowText(row); }
  ScreenCell Cell(int row, int col) { return screen_.Snapshot().at(row, col); }

  // Declared before the screen, so it is destroyed after it: the screen's destructor still writes
  // to the platform when the screen is left drawn.
  FakePlatform platform_;
  TextStatusScreen screen_{platform_, true, nullptr};
};

TEST_F(StatusScreenTest, DrawWritesTheTemplateCellForCell) {
  ASSERT_TRUE(screen_.drawn());
  std::vector<std::string> expected = ExpectedTemplate();
  ScreenBuffer cells = screen_.Snapshot();
  for (int row = 0; row < 25; ++row) {
    // Checks the expected table itself, so a miscounted run shows up as a wrong length instead of
    // a row of shifted cells.
    ASSERT_EQ(expected[row].size(), 80u) << "row " << row;
    EXPECT_EQ(cells.RowText(row), expected[row]) << "row " << row;
    for (int col = 0; col < 80; ++col) {
      EXPECT_EQ(cells.at(row, col).attr, ExpectedTemplateAttr(row, col))
          << "row " << row << " col " << col;
    }
  }
}

TEST_F(StatusScreenTest, CloseLeavesABlankScreenAndStopsEveryOperation) {
  screen_.Close();
  EXPECT_FALSE(screen_.drawn());
  ScreenBuffer closed = screen_.Snapshot();
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(closed.RowText(row), Rep(80, ' '));
    EXPECT_EQ(closed.at(row, 0).attr, 0x07);
  }
  // These calls would change cells on a drawn screen. On a closed one they are dropped quietly, so
  // callers need not ask drawn() before each call.
  screen_.PaneTitle("title");
  screen_.AreaLine("area");
  screen_.FileLine("file", 0x1A);
  screen_.OverallProgress(100);
  screen_.FilesCount(5);
  screen_.LogWindowLine("log", 0x1F);
  screen_.ElapsedTime(10);
  ScreenBuffer after = screen_.Snapshot();
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) EXPECT_EQ(after.at(row, col), closed.at(row, col));
  }
}

TEST_F(StatusScreenTest, PaneTitleReplacesTheOldTitleAndIsCutAt54) {
  screen_.PaneTitle(Rep(60, 'T'));
  // The title fills columns 3 to 56 at most. Column 57 stays blank, which keeps the text off the
  // frame in column 58.
  EXPECT_EQ(Row(1).substr(3, 55), Rep(54, 'T') + " ");
  EXPECT_EQ(Cell(1, 3).attr, 0x1E);
  EXPECT_EQ(Cell(1, 56).attr, 0x1E);
  EXPECT_EQ(Cell(1, 57).attr, 0x1B);
  screen_.PaneTitle("Analysing file records in areas:");
  // The new title has 32 characters, so the other 22 cells of the old one must be blanked, and
  // their attribute must go back to 0x1B as well.
  EXPECT_EQ(Row(1).substr(3, 55), "Analysing file records in areas:" + Rep(23, ' '));
  EXPECT_EQ(Cell(1, 40).attr, 0x1B);
  EXPECT_EQ(Row(1).substr(58, 2), "\xBA\xB3");
}

TEST_F(StatusScreenTest, AreaLinesScrollUnderTheTitleAndAreCutAt54) {
  screen_.PaneTitle("Reading all fileareas into memory:");
  screen_.AreaLine("first area");
  screen_.AreaLine(Rep(60, 'A'));
  // New lines enter at row 15 and push the earlier ones up, so after two calls the first is on row
  // 14. Row 1 stays out of the scroll and keeps the title.
  EXPECT_EQ(Row(14).substr(3, 11), "first area ");
  EXPECT_EQ(Row(15).substr(3, 55), Rep(54, 'A') + " ");
  EXPECT_EQ(Cell(15, 3).attr, 0x1B);
  EXPECT_EQ(Row(1).substr(3, 34), "Reading all fileareas into memory:");
  // An empty line only scrolls.
  screen_.AreaLine("");
  EXPECT_EQ(Row(13).substr(3, 10), "first area");
  EXPECT_EQ(Row(14).substr(3, 54), Rep(54, 'A'));
  EXPECT_EQ(Row(15).substr(3, 55), Rep(55, ' '));
  EXPECT_EQ(Row(15)[58], '\xBA');
}

TEST_F(StatusScreenTest, FileAndMemberLinesShareTheFilePane) {
  screen_.FileLine("TWENTYCHARACTERS.ZIP", 0x1C);
  screen_.MemberLine("FILE_ID.DIZ", 0x1B);
  // Both kinds of line are cut at 15 characters. A file name starts in column 62 and a member name
  // two columns further in, so a full member name ends in column 78, right beside the frame.
  EXPECT_EQ(Row(14).substr(62, 17), "TWENTYCHARACTER  ");
  EXPECT_EQ(Cell(14, 62).attr, 0x1C);
  EXPECT_EQ(Row(15).substr(62, 17), "  FILE_ID.DIZ    ");
  EXPECT_EQ(Cell(15, 64).attr, 0x1B);
  screen_.MemberLine(Rep(20, 'M'), 0x1A);
  EXPECT_EQ(Row(15).substr(62, 17), "  " + Rep(15, 'M'));
  EXPECT_EQ(Row(15)[79], '\xB3');
  EXPECT_EQ(Row(13).substr(62, 15), "TWENTYCHARACTER");
  // Row 1 of the pane scrolls too: the pane has no title.
  EXPECT_EQ(Row(1).substr(60, 19), Rep(19, ' '));
}

struct ProgressCase {
  const char* name;
  int percent;
  int filled;
};

// StatusScreenTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class StatusScreenOverallTest : public StatusScreenTest,
                                public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(StatusScreenOverallTest, FillsPercentTimes54Over100Cells) {
  const ProgressCase& c = GetParam();
  // Starting from a full bar makes the second call prove that filled cells are emptied again, both
  // character and attribute, and not only that empty ones are filled.
  screen_.OverallProgress(100);
  screen_.OverallProgress(c.percent);
  EXPECT_EQ(Row(17).substr(3, 54), Rep(c.filled, '\xDB') + Rep(54 - c.filled, '\xB1'));
  for (int col = 3; col < 57; ++col) {
    EXPECT_EQ(Cell(17, col).attr, col < 3 + c.filled ? 0x13 : 0x1E) << col;
  }
  EXPECT_EQ(Row(17).substr(57, 4), "    ");
}

// The division drops the remainder: 1 * 54 / 100 is 0 and 99 * 54 / 100 is 53, so the bar shows
// nothing at 1 percent and is full only at 100.
INSTANTIATE_TEST_SUITE_P(Cases, StatusScreenOverallTest,
                         ::testing::Values(ProgressCase{"Zero", 0, 0}, ProgressCase{"One", 1, 0},
                                           ProgressCase{"Half", 50, 27},
                                           ProgressCase{"NinetyNine", 99, 53},
                                           ProgressCase{"Full", 100, 54}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusScreenTest, StepProgressFillsPercentTimes17Over100Cells) {
  screen_.StepProgress(50);
  // 17 * 50 / 100 is 8, so columns 61 to 68 are filled and column 69 is the first empty one.
  EXPECT_EQ(Row(17).substr(61, 17), Rep(8, '\xDB') + Rep(9, '\xB1'));
  EXPECT_EQ(Cell(17, 68).attr, 0x13);
  EXPECT_EQ(Cell(17, 69).attr, 0x1E);
  screen_.StepProgress(5);  // 17 * 5 / 100 = 0
  EXPECT_EQ(Row(17).substr(61, 17), Rep(17, '\xB1'));
  EXPECT_EQ(Cell(17, 61).attr, 0x1E);
  screen_.StepProgress(100);
  EXPECT_EQ(Row(17).substr(61, 18), Rep(17, '\xDB') + " ");
}

TEST_F(StatusScreenTest, StepProgressRemembersItsCountAcrossDraws) {
  screen_.StepProgress(100);
  screen_.Close();
  screen_.Draw();
  // Draw puts the empty template bar back, but the remembered count is still 17. The cells and the
  // count now disagree until a call with a different count arrives.
  EXPECT_EQ(Row(17).substr(61, 17), Rep(17, '\xB1'));
  // Same count as before the second draw: nothing is written.
  screen_.StepProgress(100);
  EXPECT_EQ(Row(17).substr(61, 17), Rep(17, '\xB1'));
  // 17 * 6 / 100 is 1, which differs from the remembered 17, so the bar is written again.
  screen_.StepProgress(6);
  EXPECT_EQ(Row(17).substr(61, 17), "\xDB" + Rep(16, '\xB1'));
}

TEST_F(StatusScreenTest, StepProgressWhileClosedIsNotRemembered) {
  screen_.Close();
  // The call must be dropped before its count is stored. If 17 were remembered here, the call
  // after Draw would look like a repeat and leave the bar empty.
  screen_.StepProgress(100);
  screen_.Draw();
  screen_.StepProgress(100);
  EXPECT_EQ(Row(17).substr(61, 17), Rep(17, '\xDB'));
}

TEST_F(StatusScreenTest, CountersAreRightAlignedAndKeepTheTemplateAttribute) {
  screen_.FilesCount(1234);
  screen_.FilesSize(98765);
  screen_.NewCount(7);
  screen_.NewSize(12345678);
  screen_.OfflineCount(3);
  screen_.Memory(4096000);
  // Numbers grow to the left from a fixed last column: 1234 takes columns 54 to 57 and 98765 takes
  // columns 72 to 76, with the label and the frame untouched.
  EXPECT_EQ(Row(20).substr(43, 37), "Files      1234   Size       98765  \xB3");
  EXPECT_EQ(Row(21).substr(43, 37), "New           7   Size    12345678  \xB3");
  EXPECT_EQ(Row(22).substr(43, 17), "Offline       3 \xDA");
  EXPECT_EQ(Row(23).substr(43, 17), "Memory  4096000 \xB3");
  // The number cells keep 0x1B, as in the template, and the last letter of the label keeps 0x1A.
  EXPECT_EQ(Cell(20, 50).attr, 0x1B);
  EXPECT_EQ(Cell(20, 57).attr, 0x1B);
  EXPECT_EQ(Cell(21, 76).attr, 0x1B);
  EXPECT_EQ(Cell(20, 47).attr, 0x1A);
}

TEST_F(StatusScreenTest, LogWindowScrollsItsFiveRowsAndCutsAt35) {
  for (int i = 1; i <= 6; ++i) screen_.LogWindowLine("line " + std::to_string(i), 0x1B);
  screen_.LogWindowLine(Rep(40, 'L'), 0x1F);
  EXPECT_EQ(Row(18).substr(3, 8), "Tracking");
  EXPECT_EQ(Row(19).substr(3, 36), "line 3" + Rep(30, ' '));
  EXPECT_EQ(Row(22).substr(3, 36), "line 6" + Rep(30, ' '));
  // The cut text ends in column 37. Its attribute stops there too, and two blank cells remain
  // before the divider in column 40.
  EXPECT_EQ(Row(23).substr(0, 41), "\xBA  " + Rep(35, 'L') + "  \xB3");
  EXPECT_EQ(Cell(23, 3).attr, 0x1F);
  EXPECT_EQ(Cell(23, 37).attr, 0x1F);
  EXPECT_EQ(Cell(23, 38).attr, 0x1B);
  // The statistics beside the window do not move.
  EXPECT_EQ(Row(19).substr(43, 10), "Statistics");
}

TEST_F(StatusScreenTest, ElapsedTimeIsHoursMinutesSeconds) {
  screen_.ElapsedTime(3725);
  // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds.
  EXPECT_EQ(Row(18).substr(61, 9), "01:02:05 ");
  EXPECT_EQ(Cell(18, 61).attr, 0x1B);
  screen_.ElapsedTime(59);
  EXPECT_EQ(Row(18).substr(61, 8), "00:00:59");
}

TEST_F(StatusScreenTest, ConsoleOutputWritesAtTheCursorOverTheScreen) {
  screen_.ConsoleWrite("hi\nyo", 0x0E);
  // Output starts at the top left corner after a draw and replaces only the cells it reaches, so
  // the "F" of the template's "FileArea" is still in column 3. The line feed also returns to
  // column 0.
  EXPECT_EQ(Row(0).substr(0, 4), "hi F");
  EXPECT_EQ(Cell(0, 0).attr, 0x0E);
  EXPECT_EQ(Row(1).substr(0, 3), "yo ");
  ScreenBuffer cells = screen_.Snapshot();
  EXPECT_EQ(cells.cursor_row(), 1);
  EXPECT_EQ(cells.cursor_col(), 2);
}

// A clock that has moved on by 3725 seconds after its first reading.
class TickingPlatform : public FakePlatform {
 public:
  // The first reading serves as the start time and the later ones give 4725, so the elapsed time
  // is 3725 seconds whenever the thread gets to run. The counter is atomic because the readings
  // come from more than one thread.
  int64_t SecondsNow() override { return calls_++ == 0 ? 1000 : 1000 + 3725; }

 private:
  std::atomic<int> calls_{0};
};

TEST(StatusScreenClockTest, ClockThreadWritesTheElapsedTime) {
  TickingPlatform platform;
  TextStatusScreen screen(platform, true, nullptr);
  screen.Draw();
  screen.ClockStart();
  bool shown = false;
  // Polls for up to 3 seconds instead of sleeping for a fixed time, so a slow machine does not
  // fail the test and a fast one does not wait.
  for (int i = 0; i < 300 && !shown; ++i) {
    shown = screen.Snapshot().RowText(18).substr(61, 8) == "01:02:05";
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(screen.Snapshot().RowText(18).substr(43, 12), "Elapsed time");
  // Main thread writes go on beside the clock.
  for (int i = 0; i < 50; ++i) screen.StepProgress(i * 2);
  screen.ClockStop();
  screen.Close();
  EXPECT_EQ(screen.Snapshot().RowText(18), Rep(80, ' '));
}

// Records what the screen does with the terminal.
class RecordingTerminal : public TerminalControl {
 public:
  // The calls are joined in one string, each closed by a semicolon, so one comparison checks their
  // order and their number as well as the text passed.
  void Hold(std::string_view restore) override { events += "hold:" + std::string(restore) + ";"; }
  void Release() override { events += "release;"; }
  // Taking a request clears it, so a flag set once by a test leads to one redraw.
  bool TakeRedrawRequest() override { return std::exchange(redraw, false); }
  bool TakeResize() override { return resized.exchange(false); }
  std::string events;
  bool redraw = false;
  std::atomic<bool> resized{false};  // the clock thread takes it too
};

// A clock that moves on a second at every reading, so each tick of the
// clock thread would change the screen; the readings are counted.
class RunningClockPlatform : public FakePlatform {
 public:
  int64_t SecondsNow() override { return 1000 + readings_++; }
  int readings() const { return readings_.load(); }

 private:
  std::atomic<int> readings_{0};
};

// What the screen has sent so far, read under the lock its writers hold.
size_t BytesSent(const FakePlatform& platform) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  return platform.stdout_text().size();
}

// Waits up to 3 s for a reading of the clock after the first COUNT.
bool ClockReadAfter(const RunningClockPlatform& platform, int count) {
  for (int i = 0; i < 300; ++i) {
    if (platform.readings() > count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Close with the clock running: the screen is closed and the terminal given
// back once, the clock's ticks after it send nothing, and the screen's end
// stops and joins the clock.
TEST(StatusScreenClockTest, ClosingWithTheClockRunningLeavesItClosedAndSilent) {
  RunningClockPlatform platform;
  RecordingTerminal terminal;
  // The restore text starts with \x18, the CAN control, which makes a terminal drop an escape
  // sequence cut off half way. The Leave text after it is then read from its beginning.
  const std::string held_and_released = "hold:\x18" + std::string(ScreenRenderer::Leave()) +
                                        ";release;";
  // Each round may let Close meet the clock thread at a different moment; a single pass could miss
  // a clash between them.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    terminal.events.clear();
    size_t sent_at_close = 0;
    {
      TextStatusScreen screen(platform, false, &terminal);
      screen.Draw();
      screen.ClockStart();
      screen.ClockStart();  // a second start replaces the first clock
      screen.Close();
      EXPECT_FALSE(screen.drawn());
      EXPECT_EQ(terminal.events, held_and_released);
      sent_at_close = BytesSent(platform);
    }
    // The screen has been destroyed here with its clock never stopped by hand. Its destructor must
    // not give the terminal back a second time, as Close has already done so.
    EXPECT_EQ(BytesSent(platform), sent_at_close);
    EXPECT_EQ(terminal.events, held_and_released);
  }

  size_t sent_at_close = 0;
  {
    TextStatusScreen screen(platform, false, nullptr);
    screen.Draw();
    // Readings made before ClockStart are left out of the count. Waiting for more than before + 1
    // passes over the one ClockStart makes itself, so success means that the thread has ticked.
    const int before = platform.readings();
    screen.ClockStart();
    ASSERT_TRUE(ClockReadAfter(platform, before + 1));  // the start's reading, then a tick
    screen.Close();
    sent_at_close = BytesSent(platform);
    // Close does not end the clock thread: it still reads the time, but finds the screen closed
    // and sends nothing.
    ASSERT_TRUE(ClockReadAfter(platform, platform.readings()));  // a tick after the close
    EXPECT_EQ(BytesSent(platform), sent_at_close);
  }
  const int at_end = platform.readings();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // past the next tick
  EXPECT_EQ(platform.readings(), at_end) << "the clock outlived its screen";
  EXPECT_EQ(BytesSent(platform), sent_at_close);
}

TEST(StatusScreenTerminalTest, TerminalIsHeldFromDrawToCloseAndGivenBack) {
  FakePlatform platform;
  RecordingTerminal terminal;
  {
    TextStatusScreen screen(platform, true, &terminal);
    screen.Draw();
    EXPECT_EQ(terminal.events, "hold:\x18" + std::string(ScreenRenderer::Leave()) + ";");
    std::string out = platform.stdout_text();
    // A search with rfind from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(out.rfind("\x1b[?1049h", 0), 0u) << "alternate screen first";
    // UTF-8: the corner of the frame.
    EXPECT_NE(out.find("\xe2\x95\x94"), std::string::npos);
    platform.ClearStdout();
    screen.Close();
    EXPECT_EQ(platform.stdout_text(), ScreenRenderer::Leave());
    // "release;" is 8 characters long, so this looks at the last event alone.
    EXPECT_EQ(terminal.events.substr(terminal.events.size() - 8), "release;");
    // Drawn again, then left drawn: the destructor gives the terminal back.
    screen.Draw();
    // Both records are emptied after the second draw, so what they hold after the scope comes from
    // the destructor.
    terminal.events.clear();
    platform.ClearStdout();
  }
  EXPECT_EQ(terminal.events, "release;");
  EXPECT_EQ(platform.stdout_text(), ScreenRenderer::Leave());
}

TEST(StatusScreenTerminalTest, AfterAStopTheNextChangeSendsTheWholeScreen) {
  FakePlatform platform;
  RecordingTerminal terminal;
  TextStatusScreen screen(platform, false, &terminal);
  screen.Draw();
  std::string first_draw = platform.stdout_text();
  platform.ClearStdout();
  // The request stands for a terminal whose contents can no longer be relied on. The next
  // operation must then send everything, the Enter sequence included, even if the cells are the
  // same: the template already shows 00:00:00.
  terminal.redraw = true;
  screen.ElapsedTime(0);  // no cell changes
  EXPECT_EQ(platform.stdout_text(), first_draw);
}

TEST(StatusScreenTerminalTest, OneSmallChangeSendsOnlyItsCells) {
  FakePlatform platform;
  TextStatusScreen screen(platform, true, nullptr);
  screen.Draw();
  platform.ClearStdout();
  screen.FilesCount(42);
  // "      42" over "       0": only columns 56 and 57 (1-based 57, 58) differ.
  EXPECT_EQ(platform.stdout_text(), "\x1b[21;57H\x1b[0;96;44m42");
}

TEST(StatusScreenLogTest, LogRoutingShowsMessagesInTheLogWindow) {
  FakePlatform platform;
  Console console(platform, true);
  Log log(platform, console);
  TextStatusScreen screen(platform, true, nullptr);
  // The function holds the screen by reference, so it must not be called once the screen is gone.
  // A closed screen drops the line, and the returned drawn() is then false.
  log.SetLogWindow([&screen](std::string_view text, uint8_t attr) {
    screen.LogWindowLine(text, attr);
    return screen.drawn();
  });
  LogSwitchTable switches{};
  switches[kModKorvex][8 + kLevelMajor] = 1;
  switches[kModKorvex][8 + kLevelWarning] = 1;
  log.SetSwitches(switches);
  SetActiveLog(&log);
  screen.Draw();
  // Asked after Draw, because drawn() is false until then and routing would stay off.
  log.SetScreenRouting(screen.drawn());
  platform.ClearStdout();
  lprintf(kModKorvex, kLevelMajor, "shutdown");
  lprintf(kModKorvex, kLevelWarning, "%s", "a warning that is longer than thirty-five");
  ScreenBuffer cells = screen.Snapshot();
  // Both lines entered at the bottom, so the first has moved up to row 22. The attribute follows
  // the level, 0x1F for major and 0x1D for warning, and the window cuts the second text at 35
  // characters.
  EXPECT_EQ(cells.RowText(22).substr(3, 36), "shutdown" + Rep(28, ' '));
  EXPECT_EQ(cells.at(22, 3).attr, 0x1F);
  EXPECT_EQ(cells.RowText(23).substr(3, 36), "a warning that is longer than thirt ");
  EXPECT_EQ(cells.at(23, 3).attr, 0x1D);
  // No console echo reached the terminal: only screen updates.
  EXPECT_EQ(platform.stdout_text().find("! shutdown"), std::string::npos);
  screen.Close();
  log.SetScreenRouting(false);
  lprintf(kModKorvex, kLevelMajor, "after");
  EXPECT_NE(platform.stdout_text().find("after"), std::string::npos);
  // The active log is a local of this test, so it is cleared before the log goes out of scope.
  SetActiveLog(nullptr);
}

TEST(StatusScreenPlainTest, PlainScreenIsNeverDrawn) {
  // StatusScreen is constructed without a platform. Draw may still be called on it, and drawn()
  // stays false.
  StatusScreen screen;
  screen.Draw();
  EXPECT_FALSE(screen.drawn());
}

// The screen is drawn only on a terminal that holds all of it, or on one
// that does not tell its size.
struct TerminalSizeCase {
  const char* name;
  std::optional<TerminalSize> size;
  bool drawn;
};

class StatusScreenSizeTest : public ::testing::TestWithParam<TerminalSizeCase> {};

TEST_P(StatusScreenSizeTest, DrawsOnlyOnATerminalOfAtLeast80By25) {
  const TerminalSizeCase& c = GetParam();
  FakePlatform platform;
  platform.SetTerminalSize(c.size);
  RecordingTerminal terminal;
  TextStatusScreen screen(platform, true, &terminal);
  screen.Draw();
  EXPECT_EQ(screen.drawn(), c.drawn);
  if (c.drawn) {
    EXPECT_EQ(screen.too_small(), std::nullopt);
    return;
  }
  // too_small() keeps the size that stopped the draw, so a caller can report it; after a
  // successful draw it is empty.
  EXPECT_EQ(screen.too_small(), c.size);
  // Nothing reaches the terminal, and it is never held.
  screen.AreaLine("area");
  screen.Close();
  EXPECT_EQ(platform.stdout_text(), "");
  EXPECT_EQ(terminal.events, "");
}

// The two limits hold separately: 79 by 25 and 80 by 24 each miss only one of them and are both
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusScreenSizeTest,
    ::testing::Values(TerminalSizeCase{"Exactly80By25", TerminalSize{80, 25}, true},
                      TerminalSizeCase{"Larger", TerminalSize{200, 60}, true},
                      TerminalSizeCase{"SizeUnknown", std::nullopt, true},
                      TerminalSizeCase{"OneColumnShort", TerminalSize{79, 25}, false},
                      TerminalSizeCase{"OneRowShort", TerminalSize{80, 24}, false},
                      TerminalSizeCase{"Tiny", TerminalSize{40, 10}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusScreenResizeTest, ShrinkingBelow80By25LeavesTheScreenAtTheNextChange) {
  FakePlatform platform;
  RecordingTerminal terminal;
  TextStatusScreen screen(platform, true, &terminal);
  screen.Draw();
  platform.ClearStdout();
  terminal.events.clear();
  platform.SetTerminalSize(TerminalSize{70, 20});
  terminal.resized = true;
  // The operation takes the resize flag, finds 70 by 20 and leaves the screen. The count itself is
  // never sent, so Leave is the only output.
  screen.FilesCount(7);
  EXPECT_FALSE(screen.drawn());
  EXPECT_EQ(screen.too_small(), (TerminalSize{70, 20}));
  // Given back as Close does, and silent afterwards.
  EXPECT_EQ(platform.stdout_text(), ScreenRenderer::Leave());
  EXPECT_EQ(terminal.events, "release;");
  screen.AreaLine("later");
  screen.LogWindowLine("later", 0x1B);
  // The screen has already given the terminal back, so Close must not send Leave or release it
  // again.
  screen.Close();
  EXPECT_EQ(platform.stdout_text(), ScreenRenderer::Leave());
  EXPECT_EQ(terminal.events, "release;");

  // A draw on the small terminal draws nothing; once it is large again it
  // draws as before.
  screen.Draw();
  EXPECT_FALSE(screen.drawn());
  platform.SetTerminalSize(TerminalSize{80, 25});
  screen.Draw();
  EXPECT_TRUE(screen.drawn());
  EXPECT_EQ(screen.too_small(), std::nullopt);
}

TEST(StatusScreenResizeTest, AResizeThatStillFitsSendsTheWholeScreenAgain) {
  FakePlatform platform;
  RecordingTerminal terminal;
  TextStatusScreen screen(platform, false, &terminal);
  screen.Draw();
  const std::string first_draw = platform.stdout_text();
  platform.ClearStdout();
  // 132 by 43 still holds the whole screen, so it stays drawn. Its contents after a resize are not
  // relied on, hence the full send.
  platform.SetTerminalSize(TerminalSize{132, 43});
  terminal.resized = true;
  screen.ElapsedTime(0);  // no cell changes
  EXPECT_TRUE(screen.drawn());
  EXPECT_EQ(platform.stdout_text(), first_draw);
  // Without a resize a change sends only its cells again.
  platform.ClearStdout();
  screen.ElapsedTime(0);
  EXPECT_EQ(platform.stdout_text(), "");
}

TEST(StatusScreenResizeTest, TheClockThreadLeavesTheScreenWhenTheTerminalShrinks) {
  RunningClockPlatform platform;
  RecordingTerminal terminal;
  TextStatusScreen screen(platform, false, &terminal);
  screen.Draw();
  screen.ClockStart();
  // Set before the flag that the clock thread takes.
  platform.SetTerminalSize(TerminalSize{60, 30});
  terminal.resized = true;
  bool left = false;
  // The loop calls only drawn() and no operation that writes, so it is the clock thread's tick
  // that takes the flag and leaves the screen.
  for (int i = 0; i < 300 && !left; ++i) {
    left = !screen.drawn();
    if (!left) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(left) << "the clock thread did not see the shrink";
  // too_small() takes the lock the leaving thread held throughout.
  EXPECT_EQ(screen.too_small(), (TerminalSize{60, 30}));
  EXPECT_EQ(terminal.events.substr(terminal.events.size() - 8), "release;");
  const size_t sent = BytesSent(platform);
  // Both calls must still work after the clock thread has left the screen by itself, and add no
  // output.
  screen.ClockStop();
  screen.Close();
  EXPECT_EQ(BytesSent(platform), sent);
}

}  // namespace

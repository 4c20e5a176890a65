/*
 * Sends lines through lprintf, LogWants and Record and compares the exact bytes that reach the log
 * file and standard output. A fake platform supplies the files, the terminal and a fixed clock, so
 * the expected text can be written out in full. lprintf is not given a log: it finds the one set
 * by SetActiveLog, so a test must set it first and clear it before that log is destroyed. The
 * switch table then decides by module and level where a line goes, and screen lines can be routed
 * to a log window instead.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/log_messages.h"
#include "support/fake_platform.h"

namespace {

// Turns on the file and/or screen switch of every level of one module.
LogSwitchTable AllOn(int module, bool file, bool screen) {
  LogSwitchTable t{};
  // A module's row holds the file switches in columns 0 to 5 and the screen switches from column
  // 8, so level 3 has its file switch in column 3 and its screen switch in column 11.
  for (int level = 0; level < 6; ++level) {
    t[module][level] = file ? 1 : 0;
    t[module][8 + level] = screen ? 1 : 0;
  }
  return t;
}

class LogTest : public ::testing::Test {
 protected:
  LogTest() : console_(platform_, false), log_(platform_, console_) {
    SetActiveLog(&log_);
    // This fixed time is what the file lines show as "05 Mar 09:07:03"; the year does not appear
    // there.
    platform_.SetNow(LocalTime{1997, 3, 5, 9, 7, 3});
  }
  // Runs before the members are destroyed, so the active log never points to a dead log_.
  ~LogTest() override { SetActiveLog(nullptr); }

  std::string LogFile() { return platform_.Content("korvex.log").value_or("<none>"); }

  // The order matters: console_ is built on platform_, and log_ on both.
  FakePlatform platform_;
  Console console_;
  Log log_;
};

const std::string kStart = "\r\n! " + std::string(14, '\xC4') + "[ KRVX started ]" +
                           std::string(14, '\xC4') + "\r\n";
const std::string kFinish = "! " + std::string(14, '\xC4') + "[ KRVX finished ]" +
                            std::string(13, '\xC4') + "\r\n";

TEST_F(LogTest, FramesAndLinePrefixInTextMode) {
  // Both frames are 46 characters wide without their CR LF pairs: 2 + 14 + 16 + 14 for the start
  // and 2 + 14 + 17 + 13 for the finish, whose longer word costs one dash.
  EXPECT_EQ(kStart.size() - 4, 46u);
  EXPECT_EQ(kFinish.size() - 2, 46u);
  log_.SetSwitches(AllOn(kModReadZip, true, false));
  ASSERT_TRUE(log_.Open("korvex.log"));
  lprintf(kModReadZip, kLevelProgress, "reading %s", "A.ZIP");
  lprintf(kModReadZip, kLevelError, "bad");
  lprintf(kModKorvex, kLevelMajor, "not switched on");
  log_.Close();
  EXPECT_EQ(LogFile(), kStart + "\x04 05 Mar 09:07:03 KVX7 reading A.ZIP\r\n" +
                           "\xFB 05 Mar 09:07:03 KVX7 bad\r\n" + kFinish);
  EXPECT_EQ(platform_.stdout_text(), "");
}

// The second Open spells the name in capitals and still adds to the same file, behind the first
// block.
TEST_F(LogTest, TwoOpensAppendTwoFramedBlocks) {
  ASSERT_TRUE(log_.Open("korvex.log"));
  log_.Close();
  log_.Close();  // closing a closed log does nothing
  ASSERT_TRUE(log_.Open("KORVEX.LOG"));
  log_.Close();
  EXPECT_EQ(LogFile(), kStart + kFinish + kStart + kFinish);
}

// An empty name and a file that cannot be opened end the same way: false, and one message on the
// screen for each attempt.
TEST_F(LogTest, OpenFailsWithoutName) {
  EXPECT_FALSE(log_.Open(""));
  platform_.FailOpenWrite("bad.log");
  EXPECT_FALSE(log_.Open("bad.log"));
  EXPECT_EQ(platform_.stdout_text(), "FATAL: log file not opened!\nFATAL: log file not opened!\n");
}

TEST_F(LogTest, FileAndScreenSwitchesAreSeparate) {
  // Level 3 to the file only, level 0 to the screen only.
  LogSwitchTable t{};
  t[kModKorvex][3] = 1;
  t[kModKorvex][8 + 0] = 1;
  log_.SetSwitches(t);
  ASSERT_TRUE(log_.Open("korvex.log"));
  lprintf(kModKorvex, kLevelProgress, "loading filearea configuration");
  lprintf(kModKorvex, kLevelMajor, "shutdown");
  log_.Close();
  EXPECT_EQ(LogFile(),
            kStart + "\x04 05 Mar 09:07:03 KVX0 loading filearea configuration\r\n" + kFinish);
  // On the screen a line has only its mark, without date or module, and ends in a bare LF where
  // the file has CR LF.
  EXPECT_EQ(platform_.stdout_text(), "! shutdown\n");
}

// LogWants must agree with what lprintf writes: callers skip lines on it.
TEST_F(LogTest, WantsAnswersWhetherALineGoesAnywhere) {
  LogSwitchTable t{};
  t[kModKorvex][3] = 1;      // file only
  t[kModKorvex][8 + 0] = 1;  // screen only
  log_.SetSwitches(t);
  struct Row {
    const char* name;
    bool open;
    int module;
    int level;
    bool wanted;
  };
  // Level 6 is out of range and still wanted, because a caller that skipped the call would also
  // lose the [BUG] line lprintf makes of it. A module of kLogModuleCount is one past the last row
  // and is not wanted.
  const Row rows[] = {
      {"file switch, log open", true, kModKorvex, kLevelProgress, true},
      {"file switch, log closed", false, kModKorvex, kLevelProgress, false},
      {"screen switch, log closed", false, kModKorvex, kLevelMajor, true},
      {"no switch", true, kModKorvex, kLevelTrace, false},
      {"other module", true, kModWriteLst, kLevelProgress, false},
      {"bad module", true, kLogModuleCount, kLevelProgress, false},
      {"bad level is reported", true, kModKorvex, 6, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.open) {
      ASSERT_TRUE(log_.Open("korvex.log"));
    }
    EXPECT_EQ(LogWants(row.module, row.level), row.wanted);
    // Rows that did not open the log get here too; closing a closed log does nothing.
    log_.Close();
  }
  // The screen switch for this level is still on, but without an active log there is nowhere to
  // send the line.
  SetActiveLog(nullptr);
  EXPECT_FALSE(LogWants(kModKorvex, kLevelMajor));
}

TEST_F(LogTest, ScreenEchoWorksWithoutFileAndMarksEveryLevel) {
  log_.SetSwitches(AllOn(kModWriteLst, false, true));
  for (int level = 0; level < 6; ++level) lprintf(kModWriteLst, level, "L%d", level);
  EXPECT_EQ(platform_.stdout_text(), "! L0\n\xFB L1\n- L2\n\x04 L3\n+ L4\nx L5\n");
}

TEST_F(LogTest, BadLevelReportsTheCallAndDropsTheLine) {
  LogSwitchTable t = AllOn(kModReadDiz, true, true);
  // The report is itself a line of kModKorvex at level 2, so that module's switches decide whether
  // it appears, not those of the module that made the bad call. It shows the format string
  // unexpanded.
  t[kModKorvex][2] = 1;
  t[kModKorvex][8 + 2] = 1;
  log_.SetSwitches(t);
  ASSERT_TRUE(log_.Open("korvex.log"));
  lprintf(kModReadDiz, 6, "lost %d", 1);
  log_.Close();
  EXPECT_EQ(LogFile(),
            kStart + "- 05 Mar 09:07:03 KVX0 [BUG] lprintf(5,6,lost %d,...);\r\n" + kFinish);
  EXPECT_EQ(platform_.stdout_text(), "- [BUG] lprintf(5,6,lost %d,...);\n");
}

TEST_F(LogTest, MessageIsCutAt1023Characters) {
  log_.SetSwitches(AllOn(kModKorvex, false, true));
  // The limit counts the message alone; the mark and the line end come on top of it.
  lprintf(kModKorvex, kLevelMajor, "%s", std::string(5000, 'a').c_str());
  EXPECT_EQ(platform_.stdout_text(), "! " + std::string(1023, 'a') + "\n");
}

TEST_F(LogTest, ScreenRoutingSendsToTheLogWindowWithoutMark) {
  std::string seen;
  // Returning true tells the log that the window took the line. The attribute follows the level:
  // 31 for a major line, 29 for a warning.
  log_.SetLogWindow([&](std::string_view text, uint8_t attr) {
    seen += std::string(text) + "/" + std::to_string(attr) + ";";
    return true;
  });
  log_.SetSwitches(AllOn(kModKorvex, false, true));
  log_.SetScreenRouting(true);
  lprintf(kModKorvex, kLevelMajor, "a");
  lprintf(kModKorvex, kLevelWarning, "b");
  EXPECT_EQ(seen, "a/31;b/29;");
  EXPECT_EQ(platform_.stdout_text(), "");
  // Opening the log turns the routing off.
  ASSERT_TRUE(log_.Open("korvex.log"));
  lprintf(kModKorvex, kLevelMajor, "c");
  EXPECT_EQ(platform_.stdout_text(), "! c\n");
}

// A failure told at the end of a run reaches the file with every switch
// off, and never the screen: it has gone to standard error already.
TEST_F(LogTest, RecordWritesAMajorLineWhateverTheSwitches) {
  // Record holds nothing back for later: only a call between Open and Close leaves a line.
  log_.Record("lost before the log is open");
  ASSERT_TRUE(log_.Open("korvex.log"));
  log_.Record("krvxw: cannot write /b/FILES.BBS: File too large");
  log_.Close();
  log_.Record("lost after");
  EXPECT_EQ(LogFile(),
            kStart + "! 05 Mar 09:07:03 KVX0 krvxw: cannot write /b/FILES.BBS: File too large\r\n" +
                kFinish);
  EXPECT_EQ(platform_.stdout_text(), "");
}

// While the routing is on, the window gets the bare text and the log keeps the lines. Ending the
// routing prints them with their marks, so "b 2" comes out as an error line. "before" was echoed
// directly and is not repeated.
TEST_F(LogTest, EndingTheRoutingShowsTheWindowsLinesAsTheEchoWould) {
  std::string seen;
  log_.SetLogWindow([&](std::string_view text, uint8_t) {
    seen += std::string(text) + ";";
    return true;
  });
  log_.SetSwitches(AllOn(kModKorvex, false, true));
  lprintf(kModKorvex, kLevelProgress, "before");
  log_.SetScreenRouting(true);
  lprintf(kModKorvex, kLevelMajor, "a");
  lprintf(kModKorvex, kLevelError, "b %d", 2);
  lprintf(kModKorvex, kLevelWarning, "c");
  EXPECT_EQ(seen, "a;b 2;c;");
  EXPECT_EQ(platform_.stdout_text(), "\x04 before\n");
  log_.SetScreenRouting(false);
  lprintf(kModKorvex, kLevelProgress, "after");
  EXPECT_EQ(platform_.stdout_text(), "\x04 before\n! a\n\xFB b 2\n- c\n\x04 after\n");
  // Once shown, the lines are not shown again.
  log_.SetScreenRouting(true);
  log_.SetScreenRouting(false);
  EXPECT_EQ(platform_.stdout_text(), "\x04 before\n! a\n\xFB b 2\n- c\n\x04 after\n");
}

TEST_F(LogTest, AWindowThatRefusesALineEndsTheRoutingBeforeTheLineIsEchoed) {
  int shown = 0;
  // Takes the first two lines and refuses the third.
  log_.SetLogWindow([&](std::string_view, uint8_t) { return ++shown <= 2; });
  log_.SetSwitches(AllOn(kModKorvex, false, true));
  log_.SetScreenRouting(true);
  lprintf(kModKorvex, kLevelMajor, "1");
  lprintf(kModKorvex, kLevelMajor, "2");
  EXPECT_EQ(platform_.stdout_text(), "");
  lprintf(kModKorvex, kLevelMajor, "3");
  EXPECT_FALSE(log_.screen_routing());
  lprintf(kModKorvex, kLevelMajor, "4");
  EXPECT_EQ(platform_.stdout_text(), "! 1\n! 2\n! 3\n! 4\n");
  EXPECT_EQ(shown, 3) << "the window was asked again after it refused";
}

// The window's lines are kept up to kWindowLinesKept; a line before them
// counts the ones that were not.
struct KeptLinesCase {
  const char* name;
  int lines;
  std::string first;  // of what reaches standard output
};

// LogTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LogWindowLinesKeptTest : public LogTest,
                               public ::testing::WithParamInterface<KeptLinesCase> {};

TEST_P(LogWindowLinesKeptTest, KeepsTheLast1000AndCountsTheRest) {
  const KeptLinesCase& c = GetParam();
  log_.SetLogWindow([](std::string_view, uint8_t) { return true; });
  log_.SetSwitches(AllOn(kModKorvex, true, true));
  ASSERT_TRUE(log_.Open("korvex.log"));
  // Must come after Open, which turns the routing off.
  log_.SetScreenRouting(true);
  for (int i = 1; i <= c.lines; ++i) lprintf(kModKorvex, kLevelProgress, "line %d", i);
  log_.SetScreenRouting(false);
  std::string expected = c.first;
  // With 2500 lines this starts at 2500 - 999 = 1501, leaving 1500 for the count line; with 1000
  // or fewer it starts at 1 and no count line is expected.
  for (int i = std::max(1, c.lines - 999); i <= c.lines; ++i) {
    expected += "\x04 line " + std::to_string(i) + "\n";
  }
  EXPECT_EQ(platform_.stdout_text(), expected);
  // Every line is in the log file all the same.
  EXPECT_NE(LogFile().find("KVX0 line 1\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogWindowLinesKeptTest,
    ::testing::Values(KeptLinesCase{"One", 1, ""}, KeptLinesCase{"Exactly1000", 1000, ""},
                      KeptLinesCase{"OneMore", 1001, "(1 earlier line is in the log)\n"},
                      KeptLinesCase{"Many", 2500, "(1500 earlier lines are in the log)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds its own objects because the fixture's console is made with false, and colours need a
// console made with true on a terminal.
TEST(LogColours, FullBuildOnATerminalColoursMarkAndText) {
  FakePlatform platform;
  platform.SetTerminal(true, false);
  Console console(platform, true);
  Log log(platform, console);
  LogSwitchTable t{};
  t[kModKorvex][8 + 0] = 1;
  log.SetSwitches(t);
  SetActiveLog(&log);
  lprintf(kModKorvex, kLevelMajor, "hi");
  // The log is a local here, so the pointer is cleared before it goes out of scope.
  SetActiveLog(nullptr);
  const std::string& out = platform.stdout_text();
  // Light magenta mark, white text.
  EXPECT_NE(out.find("\x1b[95m!"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[97mhi"), std::string::npos) << out;
}

}  // namespace

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Selected {
  bool filelist, config, update, restore, usage;
};

struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  Selected selected;
  std::vector<std::string> areas;
  std::string database_path;
};

class CommandLineParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParseTest, SelectsModesAreasAndPath) {
  const ParseCase& c = GetParam();
  CommandLine cl = ParseCommandLine(c.args);
  EXPECT_EQ(cl.filelist, c.selected.filelist);
  EXPECT_EQ(cl.config, c.selected.config);
  EXPECT_EQ(cl.update, c.selected.update);
  EXPECT_EQ(cl.restore, c.selected.restore);
  EXPECT_EQ(cl.usage, c.selected.usage);
  EXPECT_EQ(cl.area_names, c.areas);
  EXPECT_EQ(cl.database_path, c.database_path);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CommandLineParseTest,
    ::testing::Values(
        ParseCase{"NoArguments", {}, {false, false, false, false, true}, {}, "backup.bbs"},
        ParseCase{"OnlySwitch", {"-sort"}, {false, false, false, false, false}, {}, "backup.bbs"},
        ParseCase{
            "FileListAnyCase", {"FiLeLiSt"}, {true, false, false, false, false}, {}, "backup.bbs"},
        ParseCase{"UpdateAlone", {"update"}, {false, false, true, false, false}, {}, "backup.bbs"},
        ParseCase{"UpdateAreasThenPath",
                  {"update", "a", "b", "-sort", "c"},
                  {false, false, true, false, false},
                  {"a", "b"},
                  "c"},
        ParseCase{"FileListThenUpdate",
                  {"filelist", "update"},
                  {false, false, true, false, false},
                  {},
                  "backup.bbs"},
        ParseCase{"UpdateThenFileList",
                  {"update", "filelist"},
                  {true, false, true, false, false},
                  {},
                  "backup.bbs"},
        ParseCase{"RestoreThenFileList",
                  {"restore", "filelist"},
                  {true, false, false, true, false},
                  {},
                  "backup.bbs"},
        ParseCase{"RestoreWithPath",
                  {"restore", "old.bbs"},
                  {false, false, false, true, false},
                  {},
                  "old.bbs"},
        ParseCase{"SecondOperandStops",
                  {"filelist", "x", "y", "config"},
                  {false, false, false, false, true},
                  {},
                  "x"},
        ParseCase{"ConfigAndFileList",
                  {"CONFIG", "filelist"},
                  {true, true, false, false, false},
                  {},
                  "backup.bbs"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(ParseCommandLine, SwitchesAreWholeWordsInAnyCase) {
  CommandLine cl = ParseCommandLine({"filelist", "-NOLST", "-NoBBS", "-bd", "-SORT", "-rofl",
                                     "-nocmt", "-Quick", "-diz", "-S", "-std"});
  EXPECT_TRUE(cl.no_lst);
  EXPECT_TRUE(cl.no_bbs);
  EXPECT_TRUE(cl.delayed_bbs);
  EXPECT_TRUE(cl.sort);
  EXPECT_TRUE(cl.kill_offline);
  EXPECT_TRUE(cl.no_cmt);
  EXPECT_TRUE(cl.quick);
  EXPECT_TRUE(cl.diz);
  EXPECT_TRUE(cl.slow);
  EXPECT_FALSE(cl.status_screen);

  // A prefix or a longer word is an operand, not a switch.
  CommandLine partial = ParseCommandLine({"filelist", "-nols"});
  EXPECT_FALSE(partial.no_lst);
  EXPECT_EQ(partial.database_path, "-nols");
}

TEST(ParseCommandLine, RestoreTurnsOnNoBbs) { EXPECT_TRUE(ParseCommandLine({"restore"}).no_bbs); }

TEST(ParseCommandLine, StoppedParsingClearsModesAndSomeSwitches) {
  CommandLine cl = ParseCommandLine({"-nobbs", "-quick", "-diz", "-sort", "filelist", "x", "y"});
  EXPECT_TRUE(cl.usage);
  EXPECT_FALSE(cl.no_bbs);
  EXPECT_FALSE(cl.quick);
  EXPECT_FALSE(cl.diz);
  EXPECT_TRUE(cl.sort);
}

}  // namespace

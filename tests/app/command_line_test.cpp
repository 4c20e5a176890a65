/*
 * Checks how ParseCommandLine turns a list of words into mode flags, switches, area names and a
 * database path. Two tables drive the parameterized suites, one for modes and operands and one for
 * help, version and unknown words. Single tests cover the other switches and what a stopped parse
 * clears. Every case parses its own word list, so the cases share no state.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fields are filled by position in the table below: {false, false, true, false, false} expects
// update alone.
struct Selected {
  bool filelist, config, update, restore, usage;
};

struct ParseCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits or underscores.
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

// The order of the words matters. "filelist" before "update" leaves only update, while "update"
// before "filelist" keeps both. In {"update", "a", "b", "-sort", "c"} the switch ends the area
// names, so c becomes the database path. In {"filelist", "x", "y", "config"} x is the path and y
// stops the parsing, which clears filelist and leaves config unread.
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
        ParseCase{"RestoreEarlierGeneration",
                  {"RESTORE", "backup.bbs.3"},
                  {false, false, false, true, false},
                  {},
                  "backup.bbs.3"},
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
                                     "-nocmt", "-Quick", "-diz", "-S", "-std", "--Dry-Run"});
  EXPECT_TRUE(cl.no_lst);
  EXPECT_TRUE(cl.no_bbs);
  EXPECT_TRUE(cl.delayed_bbs);
  EXPECT_TRUE(cl.sort);
  EXPECT_TRUE(cl.kill_offline);
  EXPECT_TRUE(cl.no_cmt);
  EXPECT_TRUE(cl.quick);
  EXPECT_TRUE(cl.diz);
  EXPECT_TRUE(cl.slow);
  // -std is the one switch of this line that turns its flag off.
  EXPECT_FALSE(cl.status_screen);
  EXPECT_TRUE(cl.dry_run);
  EXPECT_TRUE(cl.unknown_switches.empty());

  // A prefix or a longer word is an operand, not a switch.
  CommandLine partial = ParseCommandLine({"filelist", "-nols"});
  EXPECT_FALSE(partial.no_lst);
  EXPECT_EQ(partial.database_path, "-nols");
  // The word is kept in both places: as the path, because it is an operand, and in the list, so
  // that a caller can name it.
  EXPECT_EQ(partial.unknown_switches, (std::vector<std::string>{"-nols"}));
}

// --help anywhere, -h or -? only alone; the first of --help and --version
// wins. Words starting with '-' that are no switch are listed and still read
// as operands.
struct HostWordsCase {
  const char* name;
  std::vector<std::string> args;
  bool help, version;
  std::vector<std::string> unknown;
};

class HostWordsTest : public ::testing::TestWithParam<HostWordsCase> {};

TEST_P(HostWordsTest, HelpVersionAndUnknownSwitches) {
  const HostWordsCase& c = GetParam();
  CommandLine cl = ParseCommandLine(c.args);
  EXPECT_EQ(cl.help, c.help);
  EXPECT_EQ(cl.version, c.version);
  EXPECT_EQ(cl.unknown_switches, c.unknown);
}

// "-h" gives help only as the single word; next to "filelist" it is reported as unknown. A lone
// "-" counts as unknown too, even beside --help. After x and y have stopped the parsing, the words
// behind them are still searched, so --trial and -nols are both listed. In the last case -rofl and
// -STD are known switches and a is an area name, so the list stays empty.
INSTANTIATE_TEST_SUITE_P(
    Examples, HostWordsTest,
    ::testing::Values(
        HostWordsCase{"LongHelp", {"--help"}, true, false, {}},
        HostWordsCase{
            "LongHelpAnyCaseAmongOthers", {"filelist", "--Help", "-sort"}, true, false, {}},
        HostWordsCase{"ShortH", {"-h"}, true, false, {}},
        HostWordsCase{"ShortUpperH", {"-H"}, true, false, {}},
        HostWordsCase{"QuestionMark", {"-?"}, true, false, {}},
        HostWordsCase{"ShortHNotAlone", {"filelist", "-h"}, false, false, {"-h"}},
        HostWordsCase{"QuestionMarkNotAlone", {"-?", "update"}, false, false, {"-?"}},
        HostWordsCase{"Version", {"--VERSION"}, false, true, {}},
        HostWordsCase{"VersionFirst", {"--version", "--help"}, false, true, {}},
        HostWordsCase{"HelpFirst", {"--help", "--version"}, true, false, {}},
        HostWordsCase{"SingleDash", {"--help", "-"}, true, false, {"-"}},
        HostWordsCase{"UnknownAfterTheStop",
                      {"filelist", "x", "y", "--trial", "-nols"},
                      false,
                      false,
                      {"--trial", "-nols"}},
        HostWordsCase{"KnownSwitchesOnly", {"update", "a", "-rofl", "-STD"}, false, false, {}}),
    [](const ::testing::TestParamInfo<HostWordsCase>& info) {
      return std::string(info.param.name);
    });

TEST(ParseCommandLine, UnknownSwitchIsStillAnOperand) {
  // As an area name of UPDATE, then as the backup file of RESTORE.
  CommandLine update = ParseCommandLine({"update", "-x", "a"});
  // Only a known switch ends the area names, so -x is taken as the first of them and a still
  // follows.
  EXPECT_EQ(update.area_names, (std::vector<std::string>{"-x", "a"}));
  CommandLine restore = ParseCommandLine({"restore", "--old.bbs"});
  EXPECT_EQ(restore.database_path, "--old.bbs");
  // A third word still stops the parsing.
  EXPECT_TRUE(ParseCommandLine({"filelist", "x", "--trial"}).usage);
}

// No -nobbs is given here: the mode itself sets the flag.
TEST(ParseCommandLine, RestoreTurnsOnNoBbs) { EXPECT_TRUE(ParseCommandLine({"restore"}).no_bbs); }

TEST(ParseCommandLine, StoppedParsingClearsModesAndSomeSwitches) {
  // The switches come before the words that stop the parsing, so the test shows that flags already
  // set are taken back. x is accepted as the path and y is one operand too many.
  CommandLine cl = ParseCommandLine({"-nobbs", "-quick", "-diz", "-sort", "filelist", "x", "y"});
  EXPECT_TRUE(cl.usage);
  EXPECT_FALSE(cl.no_bbs);
  EXPECT_FALSE(cl.quick);
  EXPECT_FALSE(cl.diz);
  EXPECT_TRUE(cl.sort);
}

}  // namespace

namespace {

// The report reads only: whatever modes the line names, none runs beside it.
TEST(ParseCommandLine, DupesRunsInsteadOfEveryMode) {
  CommandLine cl = ParseCommandLine({"config", "--DUPES", "filelist", "update", "a"});
  EXPECT_TRUE(cl.dupes);
  EXPECT_FALSE(cl.config || cl.filelist || cl.update || cl.restore || cl.usage);
  EXPECT_TRUE(cl.unknown_switches.empty());
  EXPECT_TRUE(ParseCommandLine({"--dupes"}).dupes);
  // x is taken as the path and y stops the parsing, which clears dupes like the modes.
  EXPECT_FALSE(ParseCommandLine({"--dupes", "x", "y"}).dupes);
}

}  // namespace

/*
 * Checks the two steps that choose the start directory. TakeDirectoryWords splits the arguments
 * into directories and remaining words, and EnterDirectories walks the directories in order
 * through the platform, noting a failure in the active FailureRecord.
 */
#include "base/start_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_failure.h"
#include "support/fake_platform.h"

namespace {

struct WordsCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> directories;
  std::vector<std::string> rest;
  // Set when a directory word names nothing. Taking stops there: in LongEmpty the later "filelist"
  // is not in rest, while in ShortAtTheEnd the earlier one is.
  bool missing;
};

class DirectoryWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(DirectoryWordsTest, TakesEveryDirectoryWordAndKeepsTheRest) {
  const WordsCase& c = GetParam();
  DirectoryWords words = TakeDirectoryWords(c.args);
  EXPECT_EQ(words.directories, c.directories);
  EXPECT_EQ(words.rest, c.rest);
  EXPECT_EQ(words.directory_missing, c.missing);
}

// Letter case does not matter in the option word, so "--Directory=" and "-c" count too, and the
// directories keep their order.
INSTANTIATE_TEST_SUITE_P(
    Examples, DirectoryWordsTest,
    ::testing::Values(
        WordsCase{"None", {"filelist", "-nolst"}, {}, {"filelist", "-nolst"}, false},
        WordsCase{"ShortBeforeMode", {"-C", "/srv/a", "filelist"}, {"/srv/a"}, {"filelist"}, false},
        WordsCase{
            "LongAmongWords", {"update", "--directory=b", "x"}, {"b"}, {"update", "x"}, false},
        WordsCase{"SeveralInOrder",
                  {"-C", "/srv", "config", "--Directory=board", "-c", "sub"},
                  {"/srv", "board", "sub"},
                  {"config"},
                  false},
        // The word after -C is its directory, even one that looks like a word.
        WordsCase{"DirectoryNamedLikeAMode", {"-C", "filelist"}, {"filelist"}, {}, false},
        WordsCase{"ShortAtTheEnd", {"filelist", "-C"}, {}, {"filelist"}, true},
        WordsCase{"LongEmpty", {"--directory=", "filelist"}, {}, {}, true},
        // Neither a prefix nor a longer word is ours.
        WordsCase{"OtherWords",
                  {"-Cx", "--directory", "--directoryx=y"},
                  {},
                  {"-Cx", "--directory", "--directoryx=y"},
                  false}),
    [](const ::testing::TestParamInfo<WordsCase>& info) { return std::string(info.param.name); });

TEST(EnterDirectories, StopsAtTheFirstMissingOneAndNotesIt) {
  FakePlatform platform;
  platform.AddDirectory("/srv/a");
  FailureRecord record;
  // The active record is a pointer to a local here, so the outer one is put back before the local
  // dies.
  FailureRecord* outer = ActiveFailureRecord();
  SetActiveFailureRecord(&record);
  EXPECT_FALSE(EnterDirectories(platform, {"/srv/a", "/srv/none", "/srv/a"}));
  SetActiveFailureRecord(outer);
  // The third path exists but is not entered: the first failure ends the walk, without undoing the
  // directories already entered.
  EXPECT_EQ(platform.entered_directories(), (std::vector<std::string>{"/srv/a"}));
  EXPECT_EQ(record.Take(), (std::vector<RunFailure>{
                               {FailedAction::kEnter, "/srv/none", "No such file or directory"}}));
  EXPECT_EQ(FailureText({FailedAction::kEnter, "/x", "Permission denied"}),
            "cannot enter /x: Permission denied");
}

}  // namespace

/*
 * Checks how a failed step becomes a line for the user. Notes go to whichever FailureRecord is
 * active, carrying a host path and a reason, and Take hands them over in the order they came;
 * FailureText turns one into a sentence. The last two tests cover the lines told at once on
 * standard error, with the out-of-memory line set up before it is needed.
 */
#include "base/run_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "base/safe_file.h"
#include "support/fake_platform.h"

namespace {

struct TextRow {
  const char* name;
  RunFailure failure;
  const char* text;
};

class FailureTextTest : public ::testing::TestWithParam<TextRow> {};

TEST_P(FailureTextTest, NamesWhatFailedThePathAndWhy) {
  EXPECT_EQ(FailureText(GetParam().failure), GetParam().text);
}

// The text is built as "cannot", the action's verb, the path, a colon and the reason. With an
// empty reason the word "failed" stands in, so the line never ends at the colon.
INSTANTIATE_TEST_SUITE_P(
    Rows, FailureTextTest,
    ::testing::Values(
        TextRow{"Read",
                {FailedAction::kRead, "krvx.ctl", "No such file or directory"},
                "cannot read krvx.ctl: No such file or directory"},
        TextRow{"Write",
                {FailedAction::kWrite, "/srv/max/file/util/FILES.BBS", "Permission denied"},
                "cannot write /srv/max/file/util/FILES.BBS: Permission denied"},
        TextRow{"Use",
                {FailedAction::kUse, "krvx.ctl", "error in line 12"},
                "cannot use krvx.ctl: error in line 12"},
        TextRow{"Lock",
                {FailedAction::kLock, "korvex.lck", "another korvex holds it"},
                "cannot lock korvex.lck: another korvex holds it"},
        TextRow{
            "NoReason", {FailedAction::kWrite, "files.db", ""}, "cannot write files.db: failed"}),
    [](const ::testing::TestParamInfo<TextRow>& info) { return std::string(info.param.name); });

// The record is made active through a plain pointer to a member. The destructor's body runs before
// the members go, so the pointer is cleared while record_ still exists.
class NoteTest : public ::testing::Test {
 protected:
  NoteTest() { SetActiveFailureRecord(&record_); }
  ~NoteTest() override { SetActiveFailureRecord(nullptr); }

  FakePlatform platform_;
  FailureRecord record_;
};

TEST_F(NoteTest, NotesTheHostPathAndTheReasonOfTheCallThatFailed) {
  // This open has to fail first, because the note below takes its reason from the platform's last
  // failed call.
  EXPECT_EQ(platform_.OpenRead("C:\\MAX\\KRVX.CTL"), nullptr);
  NoteFileFailure(platform_, FailedAction::kRead, "C:\\MAX\\KRVX.CTL");
  // The reason is given here instead of taken from the platform. The expected path has lost its
  // drive letter, and the doubled backslash has become one slash.
  NoteFailure(platform_, FailedAction::kUse, "C:\\MAX\\\\FILEAREA.CTL",
              "an area has no download path");
  // The same failure twice is told once.
  NoteFileFailure(platform_, FailedAction::kRead, "C:\\MAX\\KRVX.CTL");
  EXPECT_EQ(record_.Take(),
            (std::vector<RunFailure>{
                {FailedAction::kRead, "/MAX/KRVX.CTL", "No such file or directory"},
                {FailedAction::kUse, "/MAX/FILEAREA.CTL", "an area has no download path"}}));
  // Take also empties the record, so a failure is not handed over twice.
  EXPECT_TRUE(record_.empty());
}

TEST_F(NoteTest, WithoutARecordNothingIsKept) {
  SetActiveFailureRecord(nullptr);
  NoteFailure(platform_, FailedAction::kWrite, "A", "B");
  SetActiveFailureRecord(&record_);
  EXPECT_TRUE(record_.empty());
}

// A safe rewrite tells the system's reason of the step that failed, and
// nothing when an interrupt kept it from being put in place.
TEST_F(NoteTest, SafeRewritesNoteTheirCause) {
  platform_.AddFile("/b/FILES.BBS", "old");
  platform_.FailOpenWrite("/b/FILES.BB$");
  {
    SafeFile file(platform_, "/b/FILES.BBS", "/b/FILES.BB$");
    EXPECT_FALSE(file.Open());
    NoteWriteFailure(file);
  }
  platform_.FailRename("/b/ALL.TXT");
  {
    SafeFile file(platform_, "/b/ALL.TXT");
    EXPECT_TRUE(file.Open() && file.Write("x"));
    EXPECT_FALSE(file.Commit());
    NoteWriteFailure(file);
  }
  // The signal comes last because the platform is shared by all three blocks: set earlier, it
  // would stop the ALL.TXT commit before the rename that is meant to fail.
  platform_.SetInterruptSignal(15);
  {
    SafeFile file(platform_, "/b/NEW.TXT");
    EXPECT_TRUE(file.Open() && file.Write("x"));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.failure(), SafeFile::Failure::kInterrupted);
    NoteWriteFailure(file);
  }
  EXPECT_EQ(record_.Take(),
            (std::vector<RunFailure>{{FailedAction::kWrite, "/b/FILES.BBS", "Permission denied"},
                                     {FailedAction::kWrite, "/b/ALL.TXT", "Permission denied"}}));
}

TEST(TellFailureLineTest, GoesToStandardErrorAndTheLog) {
  FakePlatform platform;
  Console console(platform, false);
  Log log(platform, console);
  TellFailureLine(platform, &log, "krvxw: cannot read krvx.ctl: Permission denied");
  TellFailureLine(platform, nullptr, "krvxw: out of memory");
  EXPECT_EQ(platform.stderr_text(),
            "krvxw: cannot read krvx.ctl: Permission denied\nkrvxw: out of memory\n");
  EXPECT_EQ(platform.stdout_text(), "");
}

TEST(TellOutOfMemoryTest, TellsTheLineMadeBeforehand) {
  FakePlatform platform;
  TellOutOfMemory();  // nothing set up: nothing told
  SetOutOfMemoryLine(&platform, "krvxp");
  TellOutOfMemory();
  // Clearing the platform turns the telling off again, so the call after it adds no second line.
  SetOutOfMemoryLine(nullptr, {});
  TellOutOfMemory();
  EXPECT_EQ(platform.stderr_text(), "krvxp: out of memory\n");
}

}  // namespace

/*
 * Runs the whole converter on a fake platform: a test adds the control file and the area file,
 * calls RunSorbel, and compares the status, the screen text and the written OUT.CTL. The fixture
 * owns the platform, so the files a test adds are the ones the run finds, and its output can be
 * read back afterwards. The expected output follows the order of work: for each area record in
 * turn, the blocks are taken in file order and each gives at most one line. Failures are checked
 * from a table, and line selection also by itself.
 */
#include "converter/sorbel.h"

#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "support/allfix_builder.h"
#include "support/fake_platform.h"

namespace {

// The flag before the date turns the progress lines on; the other build has it off and prints just
// the banner when all goes well.
constexpr ConverterFlavour kTestSorbel2 = {"Sorbel/2", "ALLFIX to [*] configuration converter",
                                           true, "Dec 21 1997", "21:26:00"};
constexpr ConverterFlavour kTestSorbel386 = {"Sorbel/386", "Maximus FileList Maker", false,
                                             "Dec 21 1997", "21:26:00"};

// The space after \xF9 also ends the escape: a hex escape takes in every hex digit that follows,
// so without it the A of ALLFIX would become part of the number. The space before the line end
// belongs to the expected text.
const char kBanner2[] =
    "Sorbel/2 0.01a \xF9 ALLFIX to [*] configuration converter \xF9 Dec 21 1997 21:26:00 \n"
    "Copyright (c) 1997-2026 the Korvex developers. Free to use, copy and change.\n"
    "\n";
const char kBanner386[] =
    "Sorbel/386 0.01a \xF9 Maximus FileList Maker \xF9 Dec 21 1997 21:26:00 \n"
    "Copyright (c) 1997-2026 the Korvex developers. Free to use, copy and change.\n"
    "\n";

// The first template has the default pattern, the second fits UTIL.* alone. $(TAG_) writes dots as
// underscores and $(TAG) leaves them.
const char kSelectionCtl[] =
    "AF.PATH \"AREAS.DAT\"\n"
    "CTL.PATH \"OUT.CTL\"\n"
    "CTL.STRING\n"
    "  \"Area $(TAG_)\"\n"
    "  \"Area $(TAG) only\" \"UTIL.*\"\n"
    "END\n";

struct RunResult {
  int status;
  std::string printed;
};

class SorbelRunTest : public ::testing::Test {
 protected:
  // Clears the captured screen first, so printed holds this run alone. The console lives for this
  // call only, while the platform and its files stay for the checks after it.
  RunResult RunWith(const ConverterFlavour& flavour = kTestSorbel2) {
    Console console(platform_, false);
    ScopedConsole scoped(console);
    platform_.ClearStdout();
    int status = RunSorbel(flavour, platform_);
    return {status, platform_.stdout_text()};
  }
  std::string Output() { return platform_.Content("OUT.CTL").value_or("<none>"); }

  FakePlatform platform_;
};

// Both lines match UTIL.DOS: the later one wins. Text mode: CR LF.
TEST_F(SorbelRunTest, LastMatchingLineWins) {
  platform_.AddFile("SORBEL.CTL", kSelectionCtl);
  platform_.AddFile(
      "AREAS.DAT",
      AllfixFileBytes({{"UTIL.DOS", "", ""}, {"GAMES", "", ""}, {"GAMES.NEW", "", ""}}));
  RunResult run = RunWith();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.printed, std::string(kBanner2) +
                             ":reading SORBEL.CTL\n"
                             ":writing OUT.CTL\n"
                             ":terminated correctly\n");
  // UTIL.DOS takes the second template and keeps its dot. GAMES.NEW fits the first alone and comes
  // out as GAMES_NEW.
  EXPECT_EQ(Output(),
            "; ctl made by Sorbel/2 0.01a\r\n"
            "\r\n"
            "Area UTIL.DOS only\r\n"
            "Area GAMES\r\n"
            "Area GAMES_NEW\r\n");
}

TEST_F(SorbelRunTest, SecondBuildPrintsNoProgressLines) {
  platform_.AddFile("SORBEL.CTL", kSelectionCtl);
  platform_.AddFile("AREAS.DAT", AllfixFileBytes({{"GAMES", "", ""}}));
  RunResult run = RunWith(kTestSorbel386);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.printed, kBanner386);
  // The header line carries the name of the build, so it changes with the flavour.
  EXPECT_EQ(Output(), "; ctl made by Sorbel/386 0.01a\r\n\r\nArea GAMES\r\n");
}

TEST_F(SorbelRunTest, BlocksInOrderWithEveryCode) {
  platform_.AddFile("SORBEL.CTL",
                    "AF.PATH \"AREAS.DAT\"\nCTL.PATH \"OUT.CTL\"\n"
                    "CTL.STRING\n\"FileArea $(TAG)\"\nEND\n"
                    "CTL.STRING\n\"  Desc $(desc) [$(counter)]\"\nEND\n"
                    "CTL.STRING\n\"  Download $(DOWNLOAD)$(D_U_M_M_Y)\"\nEND\n"
                    "CTL.STRING\n\"End FileArea\"\nEND\n");
  platform_.AddFile("AREAS.DAT", AllfixFileBytes({{"UTIL", "Utilities", "C:\\FILES\\UTIL\\"},
                                                  {"DOCS", "Texts", "/srv/files/docs/"}}));
  RunResult run = RunWith();
  EXPECT_EQ(run.status, 0);
  // Each record runs through the four blocks before the next one begins. $(counter) counts records
  // from 1, $(D_U_M_M_Y) expands to nothing, and paths keep their own kind of slash, the last one
  // included.
  EXPECT_EQ(Output(),
            "; ctl made by Sorbel/2 0.01a\r\n\r\n"
            "FileArea UTIL\r\n  Desc Utilities [1]\r\n  Download C:\\FILES\\UTIL\\\r\n"
            "End FileArea\r\n"
            "FileArea DOCS\r\n  Desc Texts [2]\r\n  Download /srv/files/docs/\r\n"
            "End FileArea\r\n");
}

TEST_F(SorbelRunTest, CounterOfTenthRecordAndPartialRecordIgnored) {
  platform_.AddFile("SORBEL.CTL",
                    "AF.PATH \"AREAS.DAT\"\nCTL.PATH \"OUT.CTL\"\n"
                    "CTL.STRING\n\"$(COUNTER)\"\nEND\n");
  std::string bytes;
  for (int i = 0; i < 10; ++i) bytes += AllfixRecordBytes({"A" + std::to_string(i), "", ""});
  bytes += AllfixRecordBytes({"PARTIAL", "", ""}).substr(0, 2534);
  platform_.AddFile("AREAS.DAT", bytes);
  EXPECT_EQ(RunWith().status, 0);
  EXPECT_EQ(Output(),
            "; ctl made by Sorbel/2 0.01a\r\n\r\n"
            "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n");
}

// An empty tag matches no pattern, and a block without a matching line
// writes nothing for the record, not the line selected before.
TEST_F(SorbelRunTest, BlockWithoutMatchWritesNothing) {
  platform_.AddFile("SORBEL.CTL",
                    "AF.PATH \"AREAS.DAT\"\nCTL.PATH \"OUT.CTL\"\n"
                    "CTL.STRING\n\"util $(TAG)\" \"UTIL*\"\nEND\n"
                    "CTL.STRING\n\"any $(TAG)\"\nEND\n");
  platform_.AddFile("AREAS.DAT",
                    AllfixFileBytes({{"UTIL", "", ""}, {"GAMES", "", ""}, {"", "", ""}}));
  EXPECT_EQ(RunWith().status, 0);
  // GAMES gets one line where UTIL gets two. The record with the empty tag gets none, although the
  // second block has the default pattern *.
  EXPECT_EQ(Output(),
            "; ctl made by Sorbel/2 0.01a\r\n\r\n"
            "util UTIL\r\nany UTIL\r\n"
            "any GAMES\r\n");
}

TEST_F(SorbelRunTest, ControlFileErrorWritesNothing) {
  platform_.AddFile("SORBEL.CTL",
                    "AF.PATH \"AREAS.DAT\"\nCTL.PATH \"OUT.CTL\"\n"
                    "CTL.STRING\n\"Area $(NAME)\"\nEND\n");
  platform_.AddFile("AREAS.DAT", AllfixFileBytes({{"UTIL", "", ""}}));
  RunResult run = RunWith();
  EXPECT_EQ(run.status, kSorbelCtlFailed);
  // The closing line comes after a failure too, so a caller has to go by the status.
  EXPECT_EQ(run.printed, std::string(kBanner2) +
                             ":reading SORBEL.CTL\n"
                             ":error, wrong $(NAME) codemacro in line 4,col 0\n"
                             ":error, CTL.STRING definition illegal\n"
                             ":terminated correctly\n");
  EXPECT_FALSE(platform_.HasFile("OUT.CTL"));
}

// An empty ctl means that no control file is added. With output_kept false the old content is not
// checked at all; it does not mean that the content must be gone.
struct FailureCase {
  const char* name;
  std::string ctl;
  bool allfix_exists;
  bool output_open_fails;
  bool output_writes_fail;
  int status;
  std::string message;  // between the progress lines
  bool output_kept;     // the old output stays as it was
};

// The parameter comes through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test beside the one from SorbelRunTest.
class SorbelFailureTest : public SorbelRunTest,
                          public ::testing::WithParamInterface<FailureCase> {};

const char kPathsCtl[] = "AF.PATH \"AREAS.DAT\"\nCTL.PATH \"OUT.CTL\"\nCTL.STRING\n\"x\"\nEND\n";

TEST_P(SorbelFailureTest, ReportsStopsAndFails) {
  const FailureCase& c = GetParam();
  if (!c.ctl.empty()) platform_.AddFile("SORBEL.CTL", c.ctl);
  if (c.allfix_exists) platform_.AddFile("AREAS.DAT", AllfixFileBytes({{"UTIL", "", ""}}));
  // Old content goes in first, so that a run which fails before writing can be seen to have left
  // it alone.
  platform_.AddFile("OUT.CTL", "old output\r\n");
  if (c.output_open_fails) platform_.FailOpenWrite("OUT.CTL");
  if (c.output_writes_fail) platform_.FailWrites("OUT.CTL");
  RunResult run = RunWith();
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.printed, std::string(kBanner2) + ":reading SORBEL.CTL\n" + c.message +
                             ":terminated correctly\n");
  if (c.output_kept) {
    EXPECT_EQ(Output(), "old output\r\n");
  }
}

// The first three cases stop before ":writing OUT.CTL", as the control file is missing or lacks a
// path. In the others that line comes ahead of the error. AllfixMissing expects the old output to
// survive, so a missing area file must be noticed before the output is emptied.
INSTANTIATE_TEST_SUITE_P(
    Failures, SorbelFailureTest,
    ::testing::Values(
        FailureCase{"NoControlFile", "", true, false, false, kSorbelCtlFailed,
                    ":error, can't open SORBEL.CTL\n", true},
        FailureCase{"NoAfPath", "CTL.PATH \"OUT.CTL\"\n", true, false, false, kSorbelCtlFailed,
                    ":error, no AF.PATH in SORBEL.CTL\n", true},
        FailureCase{"NoCtlPath", "AF.PATH \"AREAS.DAT\"\n", true, false, false, kSorbelCtlFailed,
                    ":error, no CTL.PATH in SORBEL.CTL\n", true},
        FailureCase{"AllfixMissing", kPathsCtl, false, false, false, kSorbelOpenFailed,
                    ":writing OUT.CTL\n:error, can't open ALLFIX file AREAS.DAT\n", true},
        FailureCase{"OutputCannotBeOpened", kPathsCtl, true, true, false, kSorbelOpenFailed,
                    ":writing OUT.CTL\n:error, can't open output file OUT.CTL\n", true},
        FailureCase{"OutputWriteFails", kPathsCtl, true, false, true, kSorbelIoFailed,
                    ":writing OUT.CTL\n:error, write error on OUT.CTL\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SelectLineTest, ComponentsLongerThanNineteenCharacters) {
  TemplateBlock block(1);
  // Nineteen letters, A to S, with the star as twentieth character; the tag runs on to Z.
  block[0].pattern = "ABCDEFGHIJKLMNOPQRS*";
  // The converter compares components of at most 19 characters.
  EXPECT_NE(SelectLine(block, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), nullptr);
  // The tag has no dot and so lacks the ZIP part this pattern asks for; with no line to select,
  // the result is null.
  block[0].pattern = "*.ZIP";
  EXPECT_EQ(SelectLine(block, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), nullptr);
}

// -C is entered before SORBEL.CTL is looked for; one that cannot be is told
// on standard error under the build's own name, and nothing runs.
TEST_F(SorbelRunTest, DirectoryWordsComeFirst) {
  // Both runs return kSorbelCtlFailed, the first because there is no SORBEL.CTL, so the status
  // cannot show whether the directory was entered. The recorded directories and standard error do.
  Console console(platform_, false);
  ScopedConsole scoped(console);
  platform_.AddDirectory("/srv/allfix");
  EXPECT_EQ(RunSorbel(kTestSorbel2, platform_, {"-C", "/srv/allfix"}), kSorbelCtlFailed);
  EXPECT_EQ(platform_.entered_directories(), (std::vector<std::string>{"/srv/allfix"}));
  EXPECT_EQ(platform_.stderr_text(), "");

  // Assigning a fresh platform drops the recorded directories and texts but keeps the object in
  // place, so the console set up above can go on using it.
  platform_ = FakePlatform();
  ConverterFlavour named = kTestSorbel386;
  // The message must start with this name, not with the Sorbel/386 of the banner.
  named.program = "sorbel386";
  EXPECT_EQ(RunSorbel(named, platform_, {"--directory=/srv/none"}), kSorbelCtlFailed);
  EXPECT_EQ(platform_.stderr_text(),
            "sorbel386: cannot enter /srv/none: No such file or directory\n");
  // Even the banner is absent, so the directory words have to be handled before anything is
  // printed.
  EXPECT_EQ(platform_.stdout_text(), "");
}

}  // namespace

/*
 * Feeds control file text to the parser and checks the resulting configuration, the status and the
 * exact messages. Most cases read from memory through one helper; the last two open a file by name
 * on a fake platform, which adds the status for a file that cannot be opened. The parser is not
 * handed a console: its messages go to the one installed by ScopedConsole, so a test sets that up
 * before it parses. One table calls the macro parser alone and compares the nodes it builds.
 */
#include "converter/sorbel_ctl.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/console.h"
#include "support/fake_platform.h"
#include "support/test_platform.h"

// Lets GoogleTest show nodes as numbers when a comparison fails. It has to stay outside the
// unnamed namespace, because argument-dependent lookup searches the namespace of MacroNode.
void PrintTo(const MacroNode& n, std::ostream* os) {
  *os << "{" << n.offset << "," << n.length << "," << n.macro << "}";
}

namespace {

struct CtlRun {
  bool ok;
  SorbelConfig cfg;
  std::string printed;
};

CtlRun ReadText(const std::string& text) {
  // The capture has to outlive the console that writes to it, and the console the scope that
  // installs it. Locals are destroyed in reverse, so this order ensures both.
  StdoutCapture screen;
  Console console(screen, false);
  ScopedConsole scoped(console);
  TextReader reader(std::make_unique<MemoryInputFile>(text));
  CtlRun run;
  run.ok = ReadCTL(reader, run.cfg);
  run.printed = screen.stdout_text();
  return run;
}

TEST(ReadCtlTest, ReadsPathsAndBlocks) {
  // One input covers the loose parts of the syntax: keywords and macro names in either case, words
  // after a closing quote or after END, indentation, and blank lines and comments inside a block.
  CtlRun run = ReadText(
      "; converter set-up\r\n"
      "AF.PATH   \"C:\\ALLFIX\\AREAS.DAT\"  trailing words\r\n"
      "  ctl.path \"out.ctl\"\r\n"
      "CTL.STRING\r\n"
      "  \"FileArea $(TAG)\"\r\n"
      "\r\n"
      "  ; a comment inside the block\r\n"
      "  \"Area $(tag) only\"  \"UTIL.*\"\r\n"
      "end of this block\r\n"
      "CTL.STRING\r\n"
      "END\r\n"
      "CTL.STRING\r\n"
      "  \"no END: the file ends the block\"\r\n");
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.printed, "");
  EXPECT_EQ(run.cfg.af_path, "C:\\ALLFIX\\AREAS.DAT");
  EXPECT_EQ(run.cfg.ctl_path, "out.ctl");
  ASSERT_EQ(run.cfg.blocks.size(), 3u);
  ASSERT_EQ(run.cfg.blocks[0].size(), 2u);
  EXPECT_EQ(run.cfg.blocks[0][0].text.text, "FileArea $(TAG)");
  // A template without a second quoted string gets the pattern *.
  EXPECT_EQ(run.cfg.blocks[0][0].pattern, "*");
  EXPECT_EQ(run.cfg.blocks[0][1].text.text, "Area $(tag) only");
  EXPECT_EQ(run.cfg.blocks[0][1].pattern, "UTIL.*");
  // Each node is a run of plain text and the macro that follows it. "Area " is 5 characters from 0
  // and $(tag) takes 5 to 10, so " only" starts at 11 and ends the string with kCodeNone.
  EXPECT_EQ(run.cfg.blocks[0][1].text.nodes,
            (std::vector<MacroNode>{{0, 5, kCodeTag}, {11, 5, kCodeNone}}));
  // A block with no template lines is still stored, so the block numbers follow the file.
  EXPECT_TRUE(run.cfg.blocks[1].empty());
  ASSERT_EQ(run.cfg.blocks[2].size(), 1u);
}

TEST(ReadCtlTest, LaterPathLineReplacesEarlier) {
  CtlRun run = ReadText("AF.PATH \"a.dat\"\nAF.PATH \"b.dat\"\n");
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.cfg.af_path, "b.dat");
}

// printed is the whole console output, so an extra message fails the case just as a missing one
// does.
struct CtlErrorCase {
  const char* name;
  std::string text;
  std::string printed;
};

class ReadCtlErrorTest : public ::testing::TestWithParam<CtlErrorCase> {};

TEST_P(ReadCtlErrorTest, ReportsAndFails) {
  const CtlErrorCase& c = GetParam();
  CtlRun run = ReadText(c.text);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.printed, c.printed);
}

std::string ManyBlocks(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "CTL.STRING\n\"x\"\nEND\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ReadCtlErrorTest,
    ::testing::Values(
        CtlErrorCase{"WrongToken", "\n  AF.PATHS \"x\"\n",
                     ":error, wrong token \"AF.PATHS\" in line 2, col 2\n"},
        CtlErrorCase{"Sentinel", "d_u_m_m_y\n",
                     ":error, no handler for token \"d_u_m_m_y\" in line 1,col 0\n"},
        // Every error of the file is reported in one run.
        CtlErrorCase{"AllErrorsReported", "FOO\nBAR\n",
                     ":error, wrong token \"FOO\" in line 1, col 0\n"
                     ":error, wrong token \"BAR\" in line 2, col 0\n"},
        CtlErrorCase{"UnknownCodeMacro", "CTL.STRING\n\"Area $(TAG) $(NAME) x\"\nEND\n",
                     ":error, wrong $(NAME) codemacro in line 2,col 11\n"
                     ":error, CTL.STRING definition illegal\n"},
        // The converter's names have no length limit of their own.
        CtlErrorCase{"LongCodeMacroNamedInFull",
                     "CTL.STRING\n\"$(ABCDEFGHIJKLMNOPQRSTUVWXYZ0123)\"\nEND\n",
                     ":error, wrong $(ABCDEFGHIJKLMNOPQRSTUVWXYZ0123) codemacro in line 2,col 0\n"
                     ":error, CTL.STRING definition illegal\n"},
        CtlErrorCase{"PathTooLong", "CTL.PATH \"" + std::string(127, 'p') + "\"\n",
                     ":error, CTL.PATH longer than 126 characters in line 1\n"},
        CtlErrorCase{"PatternTooLong", "CTL.STRING\n\"x\" \"" + std::string(50, '*') + "\"\nEND\n",
                     ":error, pattern longer than 49 characters in line 2\n"
                     ":error, CTL.STRING definition illegal\n"},
        CtlErrorCase{"TooManyBlocks", ManyBlocks(26),
                     ":error, more than 25 CTL.STRING blocks, line 76\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest accepted values, each one below a failing case above: 24 + 1 = 25 blocks, a path of
// 126 characters and a pattern of 49.
TEST(ReadCtlTest, LimitsThemselvesAreAccepted) {
  CtlRun run = ReadText(ManyBlocks(24) + "AF.PATH \"" + std::string(126, 'p') +
                        "\"\nCTL.STRING\n\"x\" \"" + std::string(49, '*') + "\"\nEND\n");
  EXPECT_TRUE(run.ok) << run.printed;
  EXPECT_EQ(run.cfg.blocks.size(), 25u);
}

// A value without quotes gets the lexer's message, naming the keyword.
TEST(ReadCtlTest, UnquotedPathGivesEmptyValue) {
  CtlRun run = ReadText("AF.PATH areas.dat\n");
  // The message does not make the read fail, so ok alone does not prove that a path was given.
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.cfg.af_path, "");
  EXPECT_EQ(run.printed, "[ERROR] No definition for AF.PATH in line 1\n");
}

// A template line has no keyword to name, hence the two spaces in the message. The line still
// enters the block, with empty text and no nodes.
TEST(ReadCtlTest, UnquotedTemplateShowsEmptyName) {
  CtlRun run = ReadText("CTL.STRING\nFileArea\nEND\n");
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.printed, "[ERROR] No definition for  in line 2\n");
  ASSERT_EQ(run.cfg.blocks.size(), 1u);
  ASSERT_EQ(run.cfg.blocks[0].size(), 1u);
  EXPECT_EQ(run.cfg.blocks[0][0].text.text, "");
  EXPECT_TRUE(run.cfg.blocks[0][0].text.nodes.empty());
}

struct CodeCase {
  const char* name;
  std::string text;
  std::vector<MacroNode> nodes;
};

class ParseCodeMacrosTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ParseCodeMacrosTest, BuildsRuns) {
  const CodeCase& c = GetParam();
  StdoutCapture screen;
  Console console(screen, false);
  ScopedConsole scoped(console);
  MacroString ms{c.text, {}};
  EXPECT_TRUE(ParseCodeMacros(ms, 1));
  EXPECT_EQ(ms.nodes, c.nodes);
  EXPECT_EQ(screen.stdout_text(), "");
}

// Macros that touch give runs of length 0, and the offset moves on by the length of the macro:
// $(counter) has 10 characters, so the next node is at 10, and $(Tag) adds 6 for 16. No extra node
// follows when the string ends with a macro. An unclosed last name still counts as a macro, and a
// $ without a parenthesis stays plain text.
INSTANTIATE_TEST_SUITE_P(
    Codes, ParseCodeMacrosTest,
    ::testing::Values(CodeCase{"NoMacros", "plain text", {{0, 10, kCodeNone}}},
                      CodeCase{"Empty", "", {}},
                      CodeCase{"AllNamesAnyCase",
                               "$(counter)$(Tag)$(TAG_)$(desc)$(DownLoad)$(d_u_m_m_y)",
                               {{0, 0, kCodeCounter},
                                {10, 0, kCodeTag},
                                {16, 0, kCodeTagUnderscore},
                                {23, 0, kCodeDesc},
                                {30, 0, kCodeDownload},
                                {41, 0, kCodeNone}}},
                      CodeCase{"UnclosedLastName", "x $(TAG", {{0, 2, kCodeTag}}},
                      CodeCase{"LonelyDollar", "$5 $(TAG)", {{0, 3, kCodeTag}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadCtlFileTest, MissingFileIsReportedAndNothingRead) {
  FakePlatform platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  SorbelConfig cfg;
  // A file that cannot be opened has its own status, apart from kInvalid for one that was read but
  // holds errors.
  EXPECT_EQ(ReadCTL(platform, "SORBEL.CTL", cfg), CtlStatus::kNotOpened);
  EXPECT_EQ(platform.stdout_text(), ":error, can't open SORBEL.CTL\n");
}

TEST(ReadCtlFileTest, ErrorsGiveInvalid) {
  FakePlatform platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  platform.AddFile("SORBEL.CTL", "NONSENSE\n");
  SorbelConfig cfg;
  EXPECT_EQ(ReadCTL(platform, "SORBEL.CTL", cfg), CtlStatus::kInvalid);
}

}  // namespace

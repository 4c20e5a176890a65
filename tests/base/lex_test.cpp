/*
 * Checks the line readers and the small scanner for configuration text. WGets reads lines from a
 * file and MemGets from memory; both strip trailing blanks, expand tabs and cut at 1023
 * characters, while MemGetsWhole does not cut. A finished line is then scanned by position:
 * SkipWhitespace finds a word, GetToken copies it, ReadBraces takes the quoted value and
 * LookupKeyword finds the word in a table. ReadBraces reports errors on the current console, so
 * its tests install one that captures stdout.
 */
#include "base/lex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/text_file.h"
#include "tests/support/test_platform.h"

namespace {

using namespace std::string_literals;

// The two lists run in parallel: lines has the tabs expanded, raw has the same line with its tabs
// still in place.
struct ReadLines {
  std::vector<std::string> lines;
  std::vector<std::string> raw;
};

ReadLines ReadAllWGets(const std::string& bytes, size_t chunk = 4096) {
  TextReader reader(std::make_unique<MemoryInputFile>(bytes, chunk));
  ReadLines out;
  std::string line;
  while (WGets(line, reader)) {
    out.lines.push_back(line);
    // Has to be fetched before the next read, because it tells only about the last line.
    out.raw.push_back(LastRawLine());
  }
  return out;
}

ReadLines ReadAllMemGets(const std::string& bytes) {
  // Holds a pointer to the bytes, not a copy, so the string must outlive the reading loop.
  MemText text{bytes.data(), static_cast<uint32_t>(bytes.size()), 0};
  ReadLines out;
  std::string line;
  while (MemGets(line, text)) {
    out.lines.push_back(line);
    out.raw.push_back(LastRawLine());
  }
  // The reader must end exactly at the end of the text, neither leaving bytes over nor stepping
  // past them.
  EXPECT_EQ(text.pos, text.size);
  return out;
}

TEST(SkipWhitespace, StopsAtFirstNonBlank) {
  // Two blanks, a tab and a blank are passed, so the result is the index of K. The result is a
  // position in the line, not the number of blanks skipped.
  EXPECT_EQ(SkipWhitespace("  \t KEY", 0), 4);
  EXPECT_EQ(SkipWhitespace("KEY  x", 3), 5);
  EXPECT_EQ(SkipWhitespace("KEY", 1), 1);
  EXPECT_EQ(SkipWhitespace("KEY   ", 3), 6);  // may land on the end
  EXPECT_EQ(SkipWhitespace("", 0), 0);
}

TEST(GetToken, CopiesUpToBlank) {
  std::string word = "old";
  // Returns the position of the blank that ended the word, here the 11 characters of LOG.LOGFILE,
  // and replaces the old content of word.
  EXPECT_EQ(GetToken("LOG.LOGFILE  x.log", word, 0), 11);
  EXPECT_EQ(word, "LOG.LOGFILE");
  EXPECT_EQ(GetToken("A\tB", word, 0), 1);
  EXPECT_EQ(word, "A");
  EXPECT_EQ(GetToken("A B", word, 1), 1);  // already on a blank: empty
  EXPECT_EQ(word, "");
  EXPECT_EQ(GetToken("A", word, 1), 1);  // at the end: empty
  EXPECT_EQ(word, "");
}

struct ReadBracesCase {
  const char* name;
  const char* line;
  // A start position for the scan, or -1 to go on right after the keyword.
  int pos;
  const char* value;
  // The position after the closing quote, or the length of the line if there is none.
  int result;
  const char* printed;
};

class ReadBracesTest : public ::testing::TestWithParam<ReadBracesCase> {};

TEST_P(ReadBracesTest, ExtractsValueAndReports) {
  const ReadBracesCase& c = GetParam();
  StdoutCapture platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  std::string line = c.line;
  std::string name;
  int pos = GetToken(line, name, SkipWhitespace(line, 0));
  if (c.pos >= 0) pos = c.pos;
  // The name goes in as the keyword for the error messages and comes back as the value. The 7 is
  // the line number that the messages print.
  int result = ReadBraces(line, name, SkipWhitespace(line, pos), 7);
  EXPECT_EQ(name, c.value);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(platform.stdout_text(), c.printed);
}

// In KEY "a b" the opening quote is at 4 and the closing one at 8, so the result is 9. Without a
// closing quote the rest of the line is still taken as the value, and that message has no line
// break. Without any quote the value is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBracesTest,
    ::testing::Values(
        ReadBracesCase{"Quoted", "BBS.PATH \"C:\\MAX\\\"", -1, "C:\\MAX\\", 18, ""},
        ReadBracesCase{"TrailingWordsIgnored", "KEY \"a b\" more words", -1, "a b", 9, ""},
        ReadBracesCase{"Empty", "KEY \"\"", -1, "", 6, ""},
        ReadBracesCase{"QuoteFoundAfterWords", "KEY word \"v\"", -1, "v", 12, ""},
        ReadBracesCase{"NoClosingQuote", "KEY \"rest of line", -1, "rest of line", 17,
                       "[ERROR] No closing brace in KEY definition"},
        ReadBracesCase{"NoQuote", "KEY value", -1, "", 9,
                       "[ERROR] No definition for KEY in line 7\n"},
        ReadBracesCase{"NothingAfterKeyword", "KEY", -1, "", 3,
                       "[ERROR] No definition for KEY in line 7\n"},
        ReadBracesCase{"StartsAtPosition", "KEY \"a\" \"b\"", 7, "b", 11, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
  std::vector<std::string> raw;
};

class WGetsTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(WGetsTest, ReadsLines) {
  const LineCase& c = GetParam();
  // With chunks of one byte, CR and LF arrive in separate reads, so the line ending has to be
  // recognised across them.
  for (size_t chunk : {size_t{4096}, size_t{1}}) {
    ReadLines got = ReadAllWGets(c.bytes, chunk);
    EXPECT_EQ(got.lines, c.lines) << "chunk " << chunk;
    EXPECT_EQ(got.raw, c.raw) << "chunk " << chunk;
  }
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// A tab fills up to the next multiple of 8: after abc it gives five blanks. 200 tabs make 1600
// columns, so the line is cut to 1023 blanks and the X is lost, but raw keeps all 201 bytes. A
// line of 1500 bytes comes in two pieces, 1023 and 477.
INSTANTIATE_TEST_SUITE_P(
    Cases, WGetsTest,
    ::testing::Values(
        LineCase{"CrLfAndLf", "A\r\nB\nC", {"A", "B", "C"}, {"A", "B", "C"}},
        LineCase{"TrailingBlanksRemoved", "KEY  \t \r\n", {"KEY"}, {"KEY"}},
        LineCase{"BlankLineIsEmpty", " \t \nX\n", {"", "X"}, {"", "X"}},
        LineCase{"TabAtColumn3", "abc\tX\n", {"abc     X"}, {"abc\tX"}},
        LineCase{"TabsToMultiplesOf8", "\tA\t\tB\n", {"        A               B"}, {"\tA\t\tB"}},
        LineCase{"BareCrIsOrdinary", "A\rB\n", {"A\rB"}, {"A\rB"}},
        LineCase{"TextAfterNulDropped", std::string("AB\0CD\n", 6), {"AB"}, {"AB"}},
        LineCase{"LongLineInPieces",
                 Repeat('x', 1500) + "\n",
                 {Repeat('x', 1023), Repeat('x', 477)},
                 {Repeat('x', 1023), Repeat('x', 477)}},
        LineCase{"ExpansionCutAt1023",
                 Repeat('\t', 200) + "X\n",
                 {Repeat(' ', 1023)},
                 {Repeat('\t', 200) + "X"}},
        LineCase{"Empty", "", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class MemGetsTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(MemGetsTest, ReadsLines) {
  const LineCase& c = GetParam();
  ReadLines got = ReadAllMemGets(c.bytes);
  EXPECT_EQ(got.lines, c.lines);
  EXPECT_EQ(got.raw, c.raw);
}

// Unlike WGets, a CR alone ends a line here, and LF LF counts as one ending, so the blank line
// between them vanishes. CR CR does not pair: A CR CR LF B gives A, an empty line and B. Of an
// overlong line the first 1023 characters are kept and the rest is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemGetsTest,
    ::testing::Values(LineCase{"CrLfPairs", "A\r\n\r\nB", {"A", "", "B"}, {"A", "", "B"}},
                      LineCase{"LfLfIsOneTerminator", "A\n\nB", {"A", "B"}, {"A", "B"}},
                      LineCase{"BareCrTerminates", "A\rB\r", {"A", "B"}, {"A", "B"}},
                      LineCase{"CrCrLf", "A\r\r\nB", {"A", "", "B"}, {"A", "", "B"}},
                      LineCase{"TrailingBlanksAndTabs", "a\tb \t\r\n", {"a       b"}, {"a\tb"}},
                      LineCase{"LongLineCutButPassed",
                               Repeat('y', 1500) + "\nNEXT",
                               {Repeat('y', 1023), "NEXT"},
                               {Repeat('y', 1023), "NEXT"}},
                      LineCase{"Empty", "", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// MemGetsWhole splits like MemGets but keeps NUL bytes and overlong lines.
struct WholeCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

class MemGetsWholeTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(MemGetsWholeTest, KeepsEveryByte) {
  const WholeCase& c = GetParam();
  MemText text{c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), 0};
  std::vector<std::string> got;
  std::string line;
  while (MemGetsWhole(line, text)) got.push_back(line);
  EXPECT_EQ(text.pos, text.size);
  EXPECT_EQ(got, c.lines);
}

// The s suffix keeps the NUL byte inside the literal; a plain char pointer would end there. 200
// tabs now give all 1600 blanks and the X behind them.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemGetsWholeTest,
    ::testing::Values(
        WholeCase{"NulByteKept", "A\0B C\r\nD"s, {"A\0B C"s, "D"}},
        WholeCase{"LongLineWhole", Repeat('y', 100000) + "\r\nNEXT", {Repeat('y', 100000), "NEXT"}},
        WholeCase{"TabsExpandedPastTheLimit", Repeat('\t', 200) + "X\n", {Repeat(' ', 1600) + "X"}},
        WholeCase{"SplitsLikeMemGets", "A\r\n\r\nB\rC\n\nD \t\n", {"A", "", "B", "C", "D"}},
        WholeCase{"BareCrBeforeCrLf", "A\rB\r\nC\r", {"A", "B", "C"}},
        WholeCase{"LastLineUnended", "A\r\nB  ", {"A", "B"}}, WholeCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemGets, FalseWhenPositionBeyondSize) {
  std::string bytes = "A\n";
  // The position 5 lies past the size 2. The reader must return false at once and leave the
  // caller's line alone.
  MemText text{bytes.data(), 2, 5};
  std::string line = "unchanged";
  EXPECT_FALSE(MemGets(line, text));
  EXPECT_EQ(line, "unchanged");
}

TEST(LexRules, CommentAndBlankLinesRecognisedAfterSkip) {
  // The reader's test: after SkipWhitespace the line is empty or starts with ';'.
  ReadLines got = ReadAllWGets("   \n  \t; note\nKEY ; not a comment\n");
  ASSERT_EQ(got.lines.size(), 3u);
  EXPECT_EQ(static_cast<size_t>(SkipWhitespace(got.lines[0], 0)), got.lines[0].size());
  // A semicolon marks a comment only as the first character after the blanks; after a keyword it
  // is ordinary text.
  EXPECT_EQ(got.lines[1][SkipWhitespace(got.lines[1], 0)], ';');
  std::string word;
  GetToken(got.lines[2], word, SkipWhitespace(got.lines[2], 0));
  EXPECT_EQ(word, "KEY");
}

TEST(LexRules, TabInsideQuotedValueArrivesAsSpaces) {
  StdoutCapture platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  ReadLines got = ReadAllWGets("K \"a\tb\"\n");
  ASSERT_EQ(got.lines.size(), 1u);
  std::string name;
  int pos = GetToken(got.lines[0], name, 0);
  ReadBraces(got.lines[0], name, SkipWhitespace(got.lines[0], pos), 1);
  // Tabs are expanded for the whole line before the value is cut out. The tab stands at column 4
  // of the line, so it becomes four blanks up to column 8.
  EXPECT_EQ(name, "a    b");
  EXPECT_EQ(platform.stdout_text(), "");
}

// The last entry is a sentinel, yet it is compared like the others and can be found.
constexpr std::string_view kTable[] = {"LOG.LOGFILE", "BBS.PATH", "END", "D_U_M_M_Y"};

TEST(LookupKeyword, IgnoresAsciiCase) {
  EXPECT_EQ(LookupKeyword(kTable, "log.logfile"), 0u);
  EXPECT_EQ(LookupKeyword(kTable, "Bbs.Path"), 1u);
  EXPECT_EQ(LookupKeyword(kTable, "END"), 2u);
  EXPECT_EQ(LookupKeyword(kTable, "d_u_m_m_y"), 3u);  // the sentinel matches
  // A word that is not found gives the table's size, here 4. Matches cover the whole word, so
  // neither a longer word nor a prefix of END counts.
  EXPECT_EQ(LookupKeyword(kTable, "ENDX"), 4u);
  EXPECT_EQ(LookupKeyword(kTable, "EN"), 4u);
  EXPECT_EQ(LookupKeyword(kTable, ""), 4u);
  // Only A-Z fold: 0xC9 and 0xE9 are different bytes.
  constexpr std::string_view accented[] = {"\xC9", "D_U_M_M_Y"};
  EXPECT_EQ(LookupKeyword(accented, "\xE9"), 2u);
}

}  // namespace

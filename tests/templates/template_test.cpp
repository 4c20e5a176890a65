/*
 * Checks how template text is cut into nodes and parts, which messages bad tokens leave in the
 * log, and how a whole set of templates is loaded. The parser tests put text into a fake platform,
 * read it back through ReadTemplate and compare the nodes, mostly from tables of rows run as
 * parameterised tests. A node holds literal text and the token that follows it, so text after the
 * last token comes in a closing node of token kNone. ParseMessages reads the log that Read has
 * filled and so must come after it. The loader tests then check LoadTemplates by its result, the
 * loaded structure and the exact order of log lines.
 */
#include "templates/template.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/log.h"
#include "base/text_file.h"
#include "lists/list_test_support.h"
#include "support/fake_platform.h"

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// TemplateNode; inside the unnamed namespace below it would not be found. Width and justify are
// turned into int because a uint8_t would be streamed as a character.
void PrintTo(const TemplateNode& node, std::ostream* os) {
  *os << "{\"";
  // Line breaks are printed as a backslash and an n, so that a node stays on one line of a failure
  // message and a missing or extra break can be seen.
  for (char c : node.text) {
    if (c == '\n') *os << "\\n";
    else *os << c;
  }
  *os << "\", " << TemplateTokenName(node.token) << ", w" << int{node.width} << ", j"
      << int{static_cast<uint8_t>(node.justify)} << (node.thousands ? ", thousands" : "") << "}";
}

namespace {

using enum TemplateToken;
using J = Justify;
using list_test::LogLine;

// The defaults are what a node has when no argument was read for it: "@FILENAME()" is expected as
// Node("", kFileName), with width 0 and left justify. That differs from "@filename(0)", whose
// justify is kNone.
TemplateNode Node(std::string text, TemplateToken token = kNone, int width = 0,
                  Justify justify = J::kLeft, bool thousands = false) {
  // The cast is needed because braces refuse to narrow an int to uint8_t. It keeps the low byte
  // only, so the rows write the stored value, such as 44 for a width of 300.
  return TemplateNode{std::move(text), token, static_cast<uint8_t>(width), justify, thousands};
}

// Every module and level goes to the log file, which the tests read back.
class TemplateTestBase : public list_test::LoggedTest {
 protected:
  TemplateTestBase() : LoggedTest(6) {}

  // Reads CONTENT as the template file T.TPL.
  TemplateParts Read(const std::string& content) {
    platform_.AddFile("T.TPL", content);
    std::optional<TemplateParts> parts = ReadTemplate(platform_, "T.TPL");
    // EXPECT and not ASSERT, as a fatal assertion can only be used in a function returning void.
    // After a failed read the caller goes on with empty parts.
    EXPECT_TRUE(parts.has_value());
    return parts.value_or(TemplateParts{});
  }

  // The log lines after ReadTemplate's own "  T.TPL".
  std::vector<LogLine> ParseMessages() {
    // Call this after a single Read: it demands that the first line is the path of T.TPL and
    // removes it, which leaves just the messages of the parser. An empty result therefore means
    // that the template was read without complaint.
    std::vector<LogLine> lines = LogLines();
    EXPECT_FALSE(lines.empty());
    // EXPECT_FALSE does not end the function, and front() and erase(begin()) on an empty vector
    // are undefined, so an empty log has to leave here.
    if (lines.empty()) return lines;
    EXPECT_EQ(lines.front(), (LogLine{kModReadTpl, kLevelDetail, "  T.TPL"}));
    lines.erase(lines.begin());
    return lines;
  }
};

// --- every token with its argument form ---

struct TokenRow {
  // Becomes the last part of the test's name, so it must be unique in its table and hold only
  // letters, digits or underscores.
  const char* name;
  std::string line;
  TemplateNodes after;  // the nodes of a template holding only this line
};

// Stands in the namespace of TokenRow so that GoogleTest finds it. A failure then shows the
// template line in place of the raw bytes of the struct.
void PrintTo(const TokenRow& row, std::ostream* os) { *os << row.line; }

class TemplateReaderTokenTest : public TemplateTestBase,
                                public ::testing::WithParamInterface<TokenRow> {};

// Without a @begin@ or @end@ marker the nodes all land in the after part, so before and body must
// be empty. The log must hold nothing but the path, which shows that the argument form was
// accepted.
TEST_P(TemplateReaderTokenTest, ReadsTokenAndArguments) {
  const TokenRow& row = GetParam();
  TemplateParts parts = Read(row.line);
  EXPECT_EQ(parts.before, TemplateNodes{});
  EXPECT_EQ(parts.body, TemplateNodes{});
  EXPECT_EQ(parts.after, row.after);
  EXPECT_EQ(ParseMessages(), std::vector<LogLine>{});
}

// Tokens with arguments end their line with "\n"; plain tokens do not.
const TokenRow kTokenRows[] = {
    {"username", "@username(20,L)", {Node("", kUserName, 20, J::kLeft), Node("\n")}},
    {"systemname", "@systemname(30,C)", {Node("", kSystemName, 30, J::kCentre), Node("\n")}},
    {"prgversion", "@prgversion(16)", {Node("", kPrgVersion, 16), Node("\n")}},
    {"time", "@time(8)", {Node("", kTime, 8), Node("\n")}},
    {"date", "@date(11)", {Node("", kDate, 11), Node("\n")}},
    {"day", "@day(5)", {Node("", kDay, 5), Node("\n")}},
    {"ifile", "@ifile@", {Node("", kIFile), Node("")}},
    {"areaname", "@areaname(10,R)", {Node("", kAreaName, 10, J::kRight), Node("\n")}},
    {"areafullname", "@areafullname(12,N)", {Node("", kAreaFullName, 12, J::kNone), Node("\n")}},
    {"areadesc", "@areadesc(10,C)", {Node("", kAreaDesc, 10, J::kCentre), Node("\n")}},
    {"areapath", "@areapath(40,L)", {Node("", kAreaPath, 40), Node("\n")}},
    {"areafilelist", "@areafilelist(40,L)", {Node("", kAreaFileList, 40), Node("\n")}},
    {"areaaccess", "@areaaccess(5,R)", {Node("", kAreaAccess, 5, J::kRight), Node("\n")}},
    {"areabytes", "@areabytes(12,RC)", {Node("", kAreaBytes, 12, J::kRight, true), Node("\n")}},
    {"areakbytes", "@areakbytes(9,R)", {Node("", kAreaKBytes, 9, J::kRight), Node("\n")}},
    {"newfilesbytes",
     "@newfilesbytes(12,LC)",
     {Node("", kNewFilesBytes, 12, J::kLeft, true), Node("\n")}},
    {"newfileskbytes",
     "@newfileskbytes(9,R)",
     {Node("", kNewFilesKBytes, 9, J::kRight), Node("\n")}},
    {"areafiles", "@areafiles(6,R)", {Node("", kAreaFiles, 6, J::kRight), Node("\n")}},
    {"newareafiles", "@newareafiles(6,R)", {Node("", kNewAreaFiles, 6, J::kRight), Node("\n")}},
    {"offareafiles", "@offareafiles(6,R)", {Node("", kOffAreaFiles, 6, J::kRight), Node("\n")}},
    {"filename", "@filename(12)", {Node("", kFileName, 12), Node("\n")}},
    {"filesize", "@filesize(10,RC)", {Node("", kFileSize, 10, J::kRight, true), Node("\n")}},
    {"fileksize", "@fileksize(8,R)", {Node("", kFileKSize, 8, J::kRight), Node("\n")}},
    {"filedate", "@filedate(8)", {Node("", kFileDate, 8), Node("\n")}},
    {"filedlc", "@filedlc(3,R)", {Node("", kFileDlc, 3, J::kRight), Node("\n")}},
    {"new", "@new(3)", {Node("", kNew, 3), Node("\n")}},
    {"filedesc", "@filedesc(45,L)", {Node("", kFileDesc, 45), Node("\n")}},
    {"longfiledesc", "@longfiledesc(0,N)", {Node("", kLongFileDesc, 0, J::kNone), Node("\n")}},
    {"blocksize", "@blocksize(8,R)", {Node("", kBlockSize, 8, J::kRight), Node("\n")}},
    {"blockfiles", "@blockfiles(8,R)", {Node("", kBlockFiles, 8, J::kRight), Node("\n")}},
    {"totalareas", "@totalareas(5,R)", {Node("", kTotalAreas, 5, J::kRight), Node("\n")}},
    {"totalfiles", "@totalfiles(7,RC)", {Node("", kTotalFiles, 7, J::kRight, true), Node("\n")}},
    {"totalnewfiles", "@totalnewfiles(7,R)", {Node("", kTotalNewFiles, 7, J::kRight), Node("\n")}},
    {"totalofffiles", "@totalofffiles(7,R)", {Node("", kTotalOffFiles, 7, J::kRight), Node("\n")}},
    {"totalsize", "@totalsize(14,RC)", {Node("", kTotalSize, 14, J::kRight, true), Node("\n")}},
    {"totalksize", "@totalksize(10,R)", {Node("", kTotalKSize, 10, J::kRight), Node("\n")}},
    {"totalmsize", "@totalmsize(6,R)", {Node("", kTotalMSize, 6, J::kRight), Node("\n")}},
    {"totanewsize",
     "@totanewsize(14,RC)",
     {Node("", kTotaNewSize, 14, J::kRight, true), Node("\n")}},
    {"totalnewksize",
     "@totalnewksize(10,R)",
     {Node("", kTotalNewKSize, 10, J::kRight), Node("\n")}},
    {"totalnewmsize", "@totalnewmsize(6,R)", {Node("", kTotalNewMSize, 6, J::kRight), Node("\n")}},
    // The argument text of adjustbegin is skipped, up to and including ')'.
    {"adjustbegin", "@adjustbegin(25,R)", {Node("", kAdjustBegin), Node("")}},
    {"adjustend", "@adjustend(25,L)", {Node("", kAdjustEnd, 25), Node("\n")}},
    // For whitespace the number is a character code.
    {"whitespace", "@whitespace(46)", {Node("", kWhitespace, 46), Node("\n")}},
    {"blockbegin", "@blockbegin@", {Node("", kBlockBegin), Node("")}},
    {"blockend", "@blockend@", {Node("", kBlockEnd), Node("")}},
};

// The generator names each test by its row, as in
// EveryToken/TemplateReaderTokenTest.ReadsTokenAndArguments/username, so one token can be run with
// a filter and adding a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(EveryToken, TemplateReaderTokenTest, ::testing::ValuesIn(kTokenRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Pins the table to the enum: a token added or moved in just one of them shifts the indexes
// checked here. The rows above cover 45 of the 48 entries; none, begin and end are read in the
// tables further down.
TEST(TemplateTokenTableTest, NamesAndFormsInIndexOrder) {
  // Fatal, because the next line indexes the table. 48 entries make 47 the last index, which is
  // the one expected for kEnd below.
  ASSERT_EQ(kTemplateTokens.size(), 48u);
  EXPECT_STREQ(kTemplateTokens[0].name, "none");
  EXPECT_STREQ(TemplateTokenName(kTotaNewSize), "totanewsize");
  EXPECT_EQ(TemplateTokenIndex(kTotaNewSize), 38);
  EXPECT_EQ(TemplateTokenIndex(kAdjustBegin), 41);
  EXPECT_EQ(TemplateTokenIndex(kEnd), 47);
  EXPECT_STREQ(TemplateTokenName(kEnd), "end");
  // Lookup ignores case but wants the whole name: "FileName" is found, while "filenam", one letter
  // short, is not.
  EXPECT_EQ(LookupTemplateToken("FileName"), kFileName);
  EXPECT_EQ(LookupTemplateToken("BEGIN"), kBegin);
  EXPECT_EQ(LookupTemplateToken("filenam"), std::nullopt);
  EXPECT_EQ(LookupTemplateToken(""), std::nullopt);
}

// --- argument forms, their errors and their messages ---

struct ArgumentRow {
  const char* name;
  std::string line;
  TemplateNodes after;
  // The expected lines after the path, in the order they are logged. Empty for a form that is
  // accepted quietly, even where its width is odd, as with "@filename(x)".
  std::vector<LogLine> messages;
};

void PrintTo(const ArgumentRow& row, std::ostream* os) { *os << row.line; }

class TemplateReaderArgumentTest : public TemplateTestBase,
                                   public ::testing::WithParamInterface<ArgumentRow> {};

// Nodes and messages are both compared, as a wrong argument still leaves a node: "@filesize(12,l)"
// keeps its width of 12, falls back to left justify and logs a warning. None of these rows has a
// marker, so only the after part is looked at.
TEST_P(TemplateReaderArgumentTest, ReadsArguments) {
  const ArgumentRow& row = GetParam();
  TemplateParts parts = Read(row.line);
  EXPECT_EQ(parts.after, row.after);
  EXPECT_EQ(ParseMessages(), row.messages);
}

// Widths keep one byte: 300 - 256 = 44, -1 gives 255, and twenty nines give 255 too, since 10^20
// is a multiple of 256. A width that needs a justify runs to the next comma, so in "@filesize(10)
// @filename(5,R) x" it is the text "10) @filename(5", which reads as 10; the second token is
// swallowed and its R becomes the justify of filesize. In "5 @ 10" the name is " 10" up to the
// line's end, and no line break follows it.
const ArgumentRow kArgumentRows[] = {
    {"NameAndSizeLine",
     "Name: @filename(12) Size: @filesize(10,RC)\nend of it",
     {Node("Name: ", kFileName, 12), Node(" Size: ", kFileSize, 10, J::kRight, true),
      Node("\nend of it\n")},
     {}},
    {"NameCaseIgnored", "@FileName(12)", {Node("", kFileName, 12), Node("\n")}, {}},
    {"WidthZeroIsNone", "@filename(0)", {Node("", kFileName, 0, J::kNone), Node("\n")}, {}},
    {"WidthTextNotANumberIsZero",
     "@filename(x)",
     {Node("", kFileName, 0, J::kNone), Node("\n")},
     {}},
    {"WidthZeroKeepsJustify",
     "@filesize(0,R)",
     {Node("", kFileSize, 0, J::kRight), Node("\n")},
     {}},
    {"WidthLeadingBlanksAndDigitsOnly",
     "@filename( 12abc)",
     {Node("", kFileName, 12), Node("\n")},
     {}},
    {"WidthPlusSign", "@filename(+7)", {Node("", kFileName, 7), Node("\n")}, {}},
    {"WidthKeptInOneByte", "@filename(300)", {Node("", kFileName, 44), Node("\n")}, {}},
    {"NegativeWidthKeptInOneByte", "@filename(-1)", {Node("", kFileName, 255), Node("\n")}, {}},
    {"HugeWidthWrapsQuietly",
     "@filename(99999999999999999999)",
     {Node("", kFileName, 255), Node("\n")},
     {}},
    {"CentredWithThousands",
     "@filesize(10,CC)",
     {Node("", kFileSize, 10, J::kCentre, true), Node("\n")},
     {}},
    {"NoneWithThousands",
     "@filesize(0,NC)",
     {Node("", kFileSize, 0, J::kNone, true), Node("\n")},
     {}},
    {"OnlySecondCharacterCountsForThousands",
     "@filesize(10,RXC)",
     {Node("", kFileSize, 10, J::kRight), Node("\n")},
     {}},
    {"LowerCaseJustify",
     "@filesize(12,l)",
     {Node("", kFileSize, 12), Node("\n")},
     {{kModReadTpl, kLevelWarning, "    illegal 'Justify' in line 1"}}},
    {"BlankBeforeJustify",
     "@filesize(10, R)",
     {Node("", kFileSize, 10), Node("\n")},
     {{kModReadTpl, kLevelWarning, "    illegal 'Justify' in line 1"}}},
    {"IllegalJustifyStillTakesThousands",
     "@filesize(10,xC)",
     {Node("", kFileSize, 10, J::kLeft, true), Node("\n")},
     {{kModReadTpl, kLevelWarning, "    illegal 'Justify' in line 1"}}},
    // After an empty width the rest of the line is text.
    {"EmptyWidth",
     "@filesize(,R)",
     {Node("", kFileSize), Node("R)\n")},
     {{kModReadTpl, kLevelWarning, "    ERROR! Wrong token definition (line 1, filesize)"}}},
    {"EmptyJustify",
     "@filesize(10,)",
     {Node("", kFileSize, 10), Node("\n")},
     {{kModReadTpl, kLevelWarning, "    ERROR! Wrong token definition (line 1, filesize)"}}},
    // The width runs to the next ',' even past ')'.
    {"NoCommaOnTheLine",
     "@filesize(10)",
     {Node("", kFileSize, 10), Node("\n")},
     {{kModReadTpl, kLevelWarning, "    ERROR! Wrong token definition (line 1, filesize)"}}},
    {"WidthRunsPastParenthesisToComma",
     "@filesize(10) @filename(5,R) x",
     {Node("", kFileSize, 10, J::kRight), Node(" x\n")},
     {}},
    {"EmptyWidthOfWidthToken",
     "@FILENAME()",
     {Node("", kFileName), Node("\n")},
     {{kModReadTpl, kLevelWarning, "    ERROR! Wrong token definition (line 1, FILENAME)"}}},
    {"WidthTokenAtEndOfLine",
     "x @filename",
     {Node("x ", kFileName), Node("\n")},
     {{kModReadTpl, kLevelWarning, "    ERROR! Wrong token definition (line 1, filename)"}}},
    // The name ends at '@' too; the arguments are read from there on.
    {"WidthTokenEndedByAtSign",
     "@filename@ rest",
     {Node("", kFileName, 0, J::kNone), Node("\n")},
     {}},
    {"UnknownTokenLeavesArgumentsAsText",
     "@foo(10,L)",
     {Node("", kNone), Node("10,L)\n")},
     {{kModReadTpl, kLevelWarning, "    wrong token \"foo\" in line 1"}}},
    {"UnknownTokenAtEndOfLineNoBreak",
     "5 @ 10\nx",
     {Node("5 ", kNone), Node("x\n")},
     {{kModReadTpl, kLevelWarning, "    wrong token \" 10\" in line 1"}}},
    {"UnknownPlainTokenNoBreak",
     "@foo@\nx",
     {Node("", kNone), Node("x\n")},
     {{kModReadTpl, kLevelWarning, "    wrong token \"foo\" in line 1"}}},
    {"NoneHasNoHandler",
     "@None(3)",
     {Node("", kNone), Node("3)\n")},
     {{kModReadTpl, kLevelWarning, "    no handler for 0 (none)"}}},
    {"AdjustedGroup",
     "@adjustbegin()@filename(0)@filesize(0,R)@adjustend(25,L)",
     {Node("", kAdjustBegin), Node("", kFileName, 0, J::kNone), Node("", kFileSize, 0, J::kRight),
      Node("", kAdjustEnd, 25), Node("\n")},
     {}},
    {"AdjustBeginWithoutCloseSkipsLine",
     "@adjustbegin(12\nx",
     {Node("", kAdjustBegin), Node("x\n")},
     {}},
    {"PlainTokenTakesNoArguments", "@ifile(3)", {Node("", kIFile), Node("3)\n")}, {}},
    {"TokensBackToBack",
     "@filename(12)@filesize(10,R)@filedate(8)@new(3)",
     {Node("", kFileName, 12), Node("", kFileSize, 10, J::kRight), Node("", kFileDate, 8),
      Node("", kNew, 3), Node("\n")},
     {}},
    {"LineNumbersCountFromOne",
     "first\n\n@bad(1)\n@filesize(1,q)",
     {Node("first\n\n", kNone), Node("1)\n", kFileSize, 1), Node("\n")},
     {{kModReadTpl, kLevelWarning, "    wrong token \"bad\" in line 3"},
      {kModReadTpl, kLevelWarning, "    illegal 'Justify' in line 4"}}},
};

// The row names again become test names; they say which rule a row holds, which the template line
// printed on failure does not.
INSTANTIATE_TEST_SUITE_P(Forms, TemplateReaderArgumentTest, ::testing::ValuesIn(kArgumentRows),
                         [](const auto& info) { return std::string(info.param.name); });

// --- escapes and line breaks: the text of a template without tokens ---

struct TextRow {
  const char* name;
  // The whole file, which may have several lines and, unlike the lines of the tables above, may
  // hold a NUL.
  std::string content;
  TemplateNodes after;
};

// Prints the name and not the content, which may be empty or hold line breaks, tabs and a NUL.
void PrintTo(const TextRow& row, std::ostream* os) { *os << row.name; }

class TemplateReaderTextTest : public TemplateTestBase,
                               public ::testing::WithParamInterface<TextRow> {};

// Escapes and stray '@' signs here are legal text, so besides the collected text the log must stay
// free of warnings.
TEST_P(TemplateReaderTextTest, CollectsText) {
  const TextRow& row = GetParam();
  TemplateParts parts = Read(row.content);
  EXPECT_EQ(parts.after, row.after);
  EXPECT_EQ(ParseMessages(), std::vector<LogLine>{});
}

// A last line without a line end still gets one: "5 @@ 10" gives "5 @ 10\n", while an empty file
// gives a single empty node. In "a\tb" the text stands at column 1, so the tab becomes 7 blanks to
// reach column 8. The row with the NUL passes its length, 9, because a string made from the
// literal alone would stop at the NUL and lose "cd" and the second line.
const TextRow kTextRows[] = {
    {"EmptyFile", "", {Node("")}},
    {"EscapedAtSign", "5 @@ 10", {Node("5 @ 10\n")}},
    {"EscapedParenthesis", "a@(b)", {Node("a(b)\n")}},
    // "(" is a literal character, so the line still ends with "\n".
    {"EscapedParenthesisAtEndOfLine", "x@(\ny", {Node("x(\ny\n")}},
    {"EscapedAtSignAtEndOfLineNoBreak", "x@@\ny", {Node("x@y\n")}},
    {"LoneAtSignAtEndOfLineIsText", "mail@\ny", {Node("mail@\ny\n")}},
    {"EmptyLines", "\n\n", {Node("\n\n")}},
    {"EmptyLineBetweenText", "a\n\nb", {Node("a\n\nb\n")}},
    {"BlankLineIsEmpty", "a\n   \nb\n", {Node("a\n\nb\n")}},
    {"TrailingBlanksDropped", "abc   \t\n", {Node("abc\n")}},
    {"TabsExpandToStopsOfEight", "a\tb\n", {Node("a       b\n")}},
    {"CrLfLineEnds", "a\r\nb\r\n", {Node("a\nb\n")}},
    {"TextAfterNulDropped", std::string("ab\0cd\nef\n", 9), {Node("ab\nef\n")}},
};

INSTANTIATE_TEST_SUITE_P(EscapesAndLineBreaks, TemplateReaderTextTest,
                         ::testing::ValuesIn(kTextRows),
                         [](const auto& info) { return std::string(info.param.name); });

// --- markers and parts ---

struct PartsRow {
  const char* name;
  std::string content;
  // All three parts are given, so a node that lands in the wrong part fails twice: once where it
  // is missing and once where it is too many.
  TemplateParts parts;
};

void PrintTo(const PartsRow& row, std::ostream* os) { *os << row.name; }

class TemplateReaderPartsTest : public TemplateTestBase,
                                public ::testing::WithParamInterface<PartsRow> {};

// The parts are compared one by one, so that a failure names the part that differs.
TEST_P(TemplateReaderPartsTest, CutsParts) {
  const PartsRow& row = GetParam();
  TemplateParts parts = Read(row.content);
  EXPECT_EQ(parts.before, row.parts.before);
  EXPECT_EQ(parts.body, row.parts.body);
  EXPECT_EQ(parts.after, row.parts.after);
  EXPECT_EQ(ParseMessages(), std::vector<LogLine>{});
}

// A marker is itself the last node of the part it closes and carries the text before it. The one
// character dropped after a marker is the line break when the marker has its own line, and the X
// in "head@begin@Xbody". @end@ without @begin@ puts what came before it into the body; @begin@
// without @end@ leaves the body empty and the rest in after. With two @begin@ markers "one" is
// lost, as before is replaced by the nodes since the first marker.
const PartsRow kPartsRows[] = {
    {"NoMarkersOnlyAfter",
     "Area @areaname(0,N)\n",
     {{}, {}, {Node("Area ", kAreaName, 0, J::kNone), Node("\n")}}},
    {"MarkersOnTheirOwnLinesLeaveNoEmptyLines",
     "Top @areaname(10,L)\n@begin@\n@filename(12)\n@end@\n-- end --\n",
     {{Node("Top ", kAreaName, 10), Node("\n", kBegin)},
      {Node("", kFileName, 12), Node("\n", kEnd)},
      {Node("-- end --\n")}}},
    {"MarkerDropsOneCharacterAfterIt",
     "head@begin@Xbody@end@Ytail",
     {{Node("head", kBegin)}, {Node("body", kEnd)}, {Node("tail\n")}}},
    {"EndWithoutBegin",
     "file @filename(8)\n@end@\nafter",
     {{}, {Node("file ", kFileName, 8), Node("\n", kEnd)}, {Node("after\n")}}},
    {"BeginWithoutEnd",
     "@begin@\nrest @filesize(5,R)",
     {{Node("", kBegin)}, {}, {Node("rest ", kFileSize, 5, J::kRight), Node("\n")}}},
    // A second @begin@ makes the nodes since the first the before part.
    {"SecondBeginReplacesBefore",
     "one\n@begin@\ntwo\n@begin@\nthree",
     {{Node("two\n", kBegin)}, {}, {Node("three\n")}}},
    {"MarkerNamesIgnoreCase",
     "@BEGIN@\n@End@\n",
     {{Node("", kBegin)}, {Node("", kEnd)}, {Node("")}}},
};

INSTANTIATE_TEST_SUITE_P(Markers, TemplateReaderPartsTest, ::testing::ValuesIn(kPartsRows),
                         [](const auto& info) { return std::string(info.param.name); });

class TemplateReaderTest : public TemplateTestBase {};

// ReadTemplate logs the path even when the file can't be opened, and reports the failure only by
// its empty result. The "file access error" lines in the loader tests come from LoadTemplates.
TEST_F(TemplateReaderTest, MissingFileFailsAndLogsOnlyThePath) {
  EXPECT_EQ(ReadTemplate(platform_, "C:\\MAX\\NOPE.TPL"), std::nullopt);
  EXPECT_EQ(LogLines(), (std::vector<LogLine>{{kModReadTpl, kLevelDetail, "  C:\\MAX\\NOPE.TPL"}}));
}

// A.TPL fills before and body, which B.TPL has no markers for, so nodes kept from the first read
// would show up in the second result.
TEST_F(TemplateReaderTest, EachReadStartsAfresh) {
  platform_.AddFile("A.TPL", "a@begin@\n@end@\n");
  platform_.AddFile("B.TPL", "b\n");
  ASSERT_TRUE(ReadTemplate(platform_, "A.TPL").has_value());
  std::optional<TemplateParts> b = ReadTemplate(platform_, "B.TPL");
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(*b, (TemplateParts{{}, {}, {Node("b\n")}}));
}

TEST_F(TemplateReaderTest, LongLineIsReadInPiecesOf1023) {
  // Each piece of a longer line ends like a line of its own.
  std::string line(1500, 'x');
  // 1500 = 1023 + 477, so the result has a line break in the middle of the run that the file does
  // not have, and comes to 1502 characters for 1501 read.
  TemplateParts parts = Read(line + "\n");
  EXPECT_EQ(parts.after,
            TemplateNodes{Node(std::string(1023, 'x') + "\n" + std::string(477, 'x') + "\n")});
}

// 500 lines of 80 characters make 40000 in one node: literal text is gathered across lines until a
// token comes, and neither cut nor split on the way.
TEST_F(TemplateReaderTest, LongLiteralTextIsKeptWhole) {
  std::string content;
  for (int i = 0; i < 500; ++i) content += std::string(79, 'a') + "\n";
  TemplateParts parts = Read(content + "@filename(12)");
  ASSERT_EQ(parts.after.size(), 2u);
  EXPECT_EQ(parts.after[0].text, content);
  EXPECT_EQ(parts.after[0].token, kFileName);
}

// Serves one whole line and then fails, so the parser already has good text when the error comes.
class FailingInput : public InputFile {
 public:
  // The first call copies 11 bytes without looking at the size of the buffer, so the reader must
  // offer at least that many. An empty optional stands for a read error, which is not the same as
  // a count of bytes.
  std::optional<size_t> Read(std::span<char> buffer) override {
    if (served_) return std::nullopt;
    served_ = true;
    std::string_view first = "first line\n";
    first.copy(buffer.data(), first.size());
    return first.size();
  }
  std::optional<uint64_t> Size() override { return std::nullopt; }

 private:
  // Set by the first Read; each later call fails.
  bool served_ = false;
};

// The line read before the error must not be returned as a template. ParseTemplate is called
// directly because the failing input is not a file of the fake platform; the TextReader takes
// ownership of it.
TEST_F(TemplateReaderTest, ReadErrorIsAFailureNotAShortTemplate) {
  TextReader reader(std::make_unique<FailingInput>());
  EXPECT_EQ(ParseTemplate(reader), std::nullopt);
}

// --- LoadTemplates ---

class TemplateLoaderTest : public TemplateTestBase {};

// Covers a full list next to one with only an area template, so that set and empty names are seen
// in a single load. The names stand in the order list file, header, areas, statistic, footer.
TEST_F(TemplateLoaderTest, ReadsEveryTemplateInConfigurationOrder) {
  // The text before @begin@ must not reach the header, which keeps only the after part of its
  // template.
  platform_.AddFile("HDR.TPL", "ignored@begin@\nHeader @totalfiles(0,N)\n");
  platform_.AddFile("AREA1.TPL", "@begin@\n@filename(12)\n@end@\n");
  platform_.AddFile("AREA2.TPL", "== @areaname(0,N) ==\n");
  platform_.AddFile("STAT.TPL", "@begin@\n@areaname(20,L)\n@end@\n");
  platform_.AddFile("FTR.TPL", "Footer\n");
  platform_.AddFile("NEW.TPL", "New @filename(12)\n");
  platform_.AddFile("DIZ.TPL", "@filename(0)\n");
  std::vector<ListTemplateNames> names = {
      {"ALL.TXT", "HDR.TPL", {"AREA1.TPL", "AREA2.TPL"}, "STAT.TPL", "FTR.TPL"},
      {"NEW.TXT", "", {"NEW.TPL"}, "", ""},
  };
  LoadedTemplates loaded;
  EXPECT_TRUE(LoadTemplates(platform_, names, "DIZ.TPL", loaded));

  // Fatal, since the entries are indexed below. There is one entry for each configured list, in
  // the same order.
  ASSERT_EQ(loaded.lists.size(), 2u);
  const ListTemplates& all = loaded.lists[0];
  EXPECT_EQ(all.header, (TemplateNodes{Node("Header ", kTotalFiles, 0, J::kNone), Node("\n")}));
  ASSERT_EQ(all.areas.size(), 2u);
  EXPECT_EQ(
      all.areas[0],
      (TemplateParts{{Node("", kBegin)}, {Node("", kFileName, 12), Node("\n", kEnd)}, {Node("")}}));
  EXPECT_EQ(all.areas[1],
            (TemplateParts{{}, {}, {Node("== ", kAreaName, 0, J::kNone), Node(" ==\n")}}));
  // Statistic and area templates keep all three parts, unlike header and footer, which are plain
  // node lists.
  EXPECT_EQ(all.statistic.body, (TemplateNodes{Node("", kAreaName, 20), Node("\n", kEnd)}));
  EXPECT_EQ(all.footer, (TemplateNodes{Node("Footer\n")}));
  const ListTemplates& fresh = loaded.lists[1];
  // An empty template name means there is none: the nodes stay empty, nothing is logged for it and
  // the load still succeeds.
  EXPECT_EQ(fresh.header, TemplateNodes{});
  EXPECT_EQ(fresh.areas,
            (std::vector<TemplateParts>{{{}, {}, {Node("New ", kFileName, 12), Node("\n")}}}));
  EXPECT_EQ(fresh.statistic, TemplateParts{});
  EXPECT_EQ(fresh.footer, TemplateNodes{});
  EXPECT_EQ(loaded.file_id_diz.after,
            (TemplateNodes{Node("", kFileName, 0, J::kNone), Node("\n")}));

  // The log shows the order of reading: the list's name, then header, areas, statistic and footer,
  // list by list, with the FILE_ID.DIZ template once at the end.
  EXPECT_EQ(LogLines(), (std::vector<LogLine>{
                            {kModKorvex, kLevelDetail, "  ALL.TXT"},
                            {kModReadTpl, kLevelDetail, "  HDR.TPL"},
                            {kModReadTpl, kLevelDetail, "  AREA1.TPL"},
                            {kModReadTpl, kLevelDetail, "  AREA2.TPL"},
                            {kModReadTpl, kLevelDetail, "  STAT.TPL"},
                            {kModReadTpl, kLevelDetail, "  FTR.TPL"},
                            {kModKorvex, kLevelDetail, "  NEW.TXT"},
                            {kModReadTpl, kLevelDetail, "  NEW.TPL"},
                            {kModReadTpl, kLevelDetail, "  DIZ.TPL"},
                        }));
}

TEST_F(TemplateLoaderTest, MissingTemplateFailsTheLoadButTheRestIsRead) {
  platform_.AddFile("HDR.TPL", "Header\n");
  platform_.AddFile("FTR.TPL", "Footer\n");
  platform_.AddFile("DIZ.TPL", "diz\n");
  std::vector<ListTemplateNames> names = {
      {"ALL.TXT", "HDR.TPL", {"GONE.TPL"}, "", "FTR.TPL"},
  };
  LoadedTemplates loaded;
  // The result is false although the other templates are read; a single failure decides it. The
  // footer and the last template come after the missing file, so finding them below shows that
  // loading went on.
  EXPECT_FALSE(LoadTemplates(platform_, names, "DIZ.TPL", loaded));

  ASSERT_EQ(loaded.lists.size(), 1u);
  EXPECT_EQ(loaded.lists[0].header, TemplateNodes{Node("Header\n")});
  // The failed AREA keeps its place, with empty parts.
  EXPECT_EQ(loaded.lists[0].areas, std::vector<TemplateParts>{TemplateParts{}});
  EXPECT_EQ(loaded.lists[0].footer, TemplateNodes{Node("Footer\n")});
  EXPECT_EQ(loaded.file_id_diz.after, TemplateNodes{Node("diz\n")});
  // Three lines belong to the missing file: the reader's path, then the loader's own line with the
  // name set in by four blanks, then the error at kLevelMajor.
  EXPECT_EQ(LogLines(), (std::vector<LogLine>{
                            {kModKorvex, kLevelDetail, "  ALL.TXT"},
                            {kModReadTpl, kLevelDetail, "  HDR.TPL"},
                            {kModReadTpl, kLevelDetail, "  GONE.TPL"},
                            {kModKorvex, kLevelDetail, "    GONE.TPL"},
                            {kModKorvex, kLevelMajor, "      file access error"},
                            {kModReadTpl, kLevelDetail, "  FTR.TPL"},
                            {kModReadTpl, kLevelDetail, "  DIZ.TPL"},
                        }));
}

// The same failure for header, statistic and footer, with no areas configured. Nothing is added to
// the platform, so each of the three reads fails.
TEST_F(TemplateLoaderTest, MissingHeaderAndFooterStayEmpty) {
  std::vector<ListTemplateNames> names = {{"ALL.TXT", "H.TPL", {}, "S.TPL", "F.TPL"}};
  LoadedTemplates loaded;
  EXPECT_FALSE(LoadTemplates(platform_, names, "", loaded));
  ASSERT_EQ(loaded.lists.size(), 1u);
  EXPECT_EQ(loaded.lists[0].header, TemplateNodes{});
  EXPECT_EQ(loaded.lists[0].statistic, TemplateParts{});
  EXPECT_EQ(loaded.lists[0].footer, TemplateNodes{});
  // 1 + 3 * (1 + 2) = 10: each failed read has the reader's path line as well as the loader's two.
  // The empty last name adds no line.
  std::vector<LogLine> lines = LogLines();
  EXPECT_EQ(lines.size(), 10u);  // the list, then three reads, each failing with two lines
  EXPECT_EQ(lines.back(), (LogLine{kModKorvex, kLevelMajor, "      file access error"}));
}

// With no lists at all the FILE_ID.DIZ template is still read, and its failure alone makes the
// load fail. The loader sets this name in by two blanks, where a template of a list gets four.
TEST_F(TemplateLoaderTest, MissingFileIdDizTemplate) {
  LoadedTemplates loaded;
  EXPECT_FALSE(LoadTemplates(platform_, {}, "C:\\MAX\\DIZ.TPL", loaded));
  EXPECT_EQ(loaded.file_id_diz, TemplateParts{});
  EXPECT_EQ(LogLines(), (std::vector<LogLine>{
                            {kModReadTpl, kLevelDetail, "  C:\\MAX\\DIZ.TPL"},
                            {kModKorvex, kLevelDetail, "  C:\\MAX\\DIZ.TPL"},
                            {kModKorvex, kLevelMajor, "      file access error"},
                        }));
}

TEST_F(TemplateLoaderTest, NothingConfiguredSucceeds) {
  std::vector<ListTemplateNames> names = {{"EMPTY.TXT", "", {}, "", ""}};
  LoadedTemplates loaded;
  // Left in on purpose to show that LoadTemplates clears what the caller passes in, even when
  // there is no template to read into it.
  loaded.file_id_diz.after = {Node("stale")};
  EXPECT_TRUE(LoadTemplates(platform_, names, "", loaded));
  // A list without templates still takes its place, so the loaded lists keep the same indexes as
  // the configured names.
  EXPECT_EQ(loaded.lists.size(), 1u);
  EXPECT_EQ(loaded.file_id_diz, TemplateParts{});
  EXPECT_EQ(LogLines(), (std::vector<LogLine>{{kModKorvex, kLevelDetail, "  EMPTY.TXT"}}));
}

}  // namespace

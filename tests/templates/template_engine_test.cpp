/*
 * Checks how template tokens become text, from single values up to whole files. The fixture holds
 * one list, area, record and set of totals; Values() binds them together and Write() runs a
 * template over them, so a test changes a member first and then writes. Table tests cover
 * FormatTokenValue, JustifyField and WriteTemplatePart, and a cross-check compares parts written
 * from nodes with prepared ones. Expected texts are worked out from the fixture's numbers, so
 * changing one there changes the tables too.
 */
#include "templates/template_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/list_test_support.h"

namespace {

using namespace list_test;
using enum TemplateToken;
using J = Justify;

// A node without text, width or justification, so that it contributes just its token and the
// thousands switch.
TemplateNode Node(TemplateToken token, bool thousands = false) {
  return TemplateNode{
      .text = "", .token = token, .width = 0, .justify = J::kNone, .thousands = thousands};
}

class TemplateEngineTest : public LoggedTest {
 protected:
  TemplateEngineTest() {
    platform_.SetNow(LocalTime{1998, 3, 5, 9, 5, 3});
    list_.user_name = "Example Sysop";
    list_.system_name = "The Example Board";
    list_.offline = "offline";
    list_.week1 = "*";
    list_.week2 = "+";
    list_.week3 = "#";
    list_.week4 = "~";
    list_.older = "old";

    area_.full_tag = "UTIL.ARC";
    area_.name = "ARC";
    area_.description = "Archivers";
    area_.download_path = "/files/arc/";
    area_.list_path = "/files/arc/FILES.BBS";
    area_.access = "Normal";
    area_.stat_files = 1234;
    area_.stat_bytes = 12345678;
    area_.stat_new_files = 1005;
    area_.stat_new_bytes = 2097152;
    area_.stat_offline = 3;

    // Three lines: the first is the file description, the other two are the further lines written
    // by longfiledesc. RecWeek2 makes the age mark "+".
    record_ = Record("PKZ204G.EXE", 1234567, {"First line", "second", "third"}, RecWeek2);
    record_.day = 5;
    record_.month = 3;
    record_.year = 98;
    record_.downloads = 12345;

    totals_ = ListTotals{.areas = 1200,
                         .files = 1234567,
                         .new_files = 4321,
                         .offline = 7,
                         .bytes = 3000000000u,
                         .new_bytes = 5242880};
  }

  // Holds pointers to list_ and totals_, so the result must not outlive the fixture. Write() calls
  // it anew, which picks up members a test has just changed.
  TemplateValues Values() {
    return TemplateValues{.clock = platform_,
                          .program_version = ProgramVersionText("Korvex/2"),
                          .list = &list_,
                          .desc_ignore = desc_ignore_,
                          .totals = &totals_};
  }

  // Writes tpl as one part with area_ set; record may be null. The expected results end in a
  // newline even where the template has none.
  std::string Write(const std::string& tpl, const FileRecord* record) {
    StringSink sink;
    WriteTemplatePart(sink, Values(), &area_, record, Nodes(tpl));
    return sink.text();
  }

  ListDef list_;
  FileArea area_;
  FileRecord record_;
  ListTotals totals_;
  std::vector<std::string> desc_ignore_;
};

// --- FormatTokenValue, every token, with and without thousands ---

struct ValueRow {
  // Also becomes part of the generated test name, so it must be unique within the table and use
  // only letters, digits and underscores.
  const char* name;
  TemplateToken token;
  std::string plain;
  std::string thousands;
};

void PrintTo(const ValueRow& row, std::ostream* os) { *os << row.name; }

class TemplateEngineValueTest : public TemplateEngineTest,
                                public ::testing::WithParamInterface<ValueRow> {};

TEST_P(TemplateEngineValueTest, FormatsTheValue) {
  const ValueRow& row = GetParam();
  EXPECT_EQ(FormatTokenValue(Values(), &area_, &record_, Node(row.token, false)), row.plain);
  EXPECT_EQ(FormatTokenValue(Values(), &area_, &record_, Node(row.token, true)), row.thousands);
}

// Kilobytes and megabytes are cut down, not rounded: 12345678 / 1024 = 12056.3 gives 12056, and
// 3000000000 / 1024 = 2929687.5 gives 2929687. The download count keeps 12345 even with thousands
// on, unlike the other counts. Layout tokens and the unimplemented day, ifile and blocksize have
// an empty value. The rows stand in token order, which matches the numbers in the not-implemented
// warnings, such as 6 for day.
INSTANTIATE_TEST_SUITE_P(
    EveryToken, TemplateEngineValueTest,
    ::testing::Values(
        ValueRow{"none", kNone, "", ""},
        ValueRow{"username", kUserName, "Example Sysop", "Example Sysop"},
        ValueRow{"systemname", kSystemName, "The Example Board", "The Example Board"},
        ValueRow{"prgversion", kPrgVersion, "Korvex/2 1.09a", "Korvex/2 1.09a"},
        ValueRow{"time", kTime, "09:05:03", "09:05:03"},
        ValueRow{"date", kDate, "05-Mar-1998", "05-Mar-1998"}, ValueRow{"day", kDay, "", ""},
        ValueRow{"ifile", kIFile, "", ""}, ValueRow{"areaname", kAreaName, "ARC", "ARC"},
        ValueRow{"areafullname", kAreaFullName, "UTIL.ARC", "UTIL.ARC"},
        ValueRow{"areadesc", kAreaDesc, "Archivers", "Archivers"},
        ValueRow{"areapath", kAreaPath, "/files/arc/", "/files/arc/"},
        ValueRow{"areafilelist", kAreaFileList, "/files/arc/FILES.BBS", "/files/arc/FILES.BBS"},
        ValueRow{"areaaccess", kAreaAccess, "Normal", "Normal"},
        ValueRow{"areabytes", kAreaBytes, "12345678", "12,345,678"},
        ValueRow{"areakbytes", kAreaKBytes, "12056", "12,056"},
        ValueRow{"newfilesbytes", kNewFilesBytes, "2097152", "2,097,152"},
        ValueRow{"newfileskbytes", kNewFilesKBytes, "2048", "2,048"},
        ValueRow{"areafiles", kAreaFiles, "1234", "1,234"},
        ValueRow{"newareafiles", kNewAreaFiles, "1005", "1,005"},
        ValueRow{"offareafiles", kOffAreaFiles, "3", "3"},
        ValueRow{"filename", kFileName, "PKZ204G.EXE", "PKZ204G.EXE"},
        ValueRow{"filesize", kFileSize, "1234567", "1,234,567"},
        ValueRow{"fileksize", kFileKSize, "1205K", "1,205K"},
        ValueRow{"filedate", kFileDate, "05-03-98", "05-03-98"},
        ValueRow{"filedlc_no_thousands", kFileDlc, "12345", "12345"},
        ValueRow{"new", kNew, "+", "+"},
        ValueRow{"filedesc", kFileDesc, "First line", "First line"},
        // Written line by line by WriteTemplatePart, it has no value of its own.
        ValueRow{"longfiledesc", kLongFileDesc, "", ""}, ValueRow{"blocksize", kBlockSize, "", ""},
        ValueRow{"blockfiles", kBlockFiles, "", ""},
        ValueRow{"totalareas", kTotalAreas, "1200", "1,200"},
        ValueRow{"totalfiles", kTotalFiles, "1234567", "1,234,567"},
        ValueRow{"totalnewfiles", kTotalNewFiles, "4321", "4,321"},
        ValueRow{"totalofffiles", kTotalOffFiles, "7", "7"},
        ValueRow{"totalsize", kTotalSize, "3000000000", "3,000,000,000"},
        ValueRow{"totalksize", kTotalKSize, "2929687", "2,929,687"},
        ValueRow{"totalmsize", kTotalMSize, "2861", "2,861"},
        ValueRow{"totanewsize", kTotaNewSize, "5242880", "5,242,880"},
        ValueRow{"totalnewksize", kTotalNewKSize, "5120", "5,120"},
        ValueRow{"totalnewmsize", kTotalNewMSize, "5", "5"},
        ValueRow{"adjustbegin", kAdjustBegin, "", ""}, ValueRow{"adjustend", kAdjustEnd, "", ""},
        ValueRow{"whitespace", kWhitespace, "", ""}, ValueRow{"blockbegin", kBlockBegin, "", ""},
        ValueRow{"blockend", kBlockEnd, "", ""}, ValueRow{"begin", kBegin, "", ""},
        ValueRow{"end", kEnd, "", ""}),
    [](const ::testing::TestParamInfo<ValueRow>& info) { return std::string(info.param.name); });

// Compares just the count and doesn't look at the table, so a new token needs both a row above and
// a new number here.
TEST_F(TemplateEngineTest, EveryTokenOfTheTableHasARow) {
  // The table above names each of the 48 tokens once.
  EXPECT_EQ(kTemplateTokenCount, 48u);
}

// The loop depends on token order: the area and file tokens must lie together from kAreaName to
// kLongFileDesc. Each has to cope with null pointers and give an empty string rather than a zero.
TEST_F(TemplateEngineTest, AreaAndFileTokensWithoutAreaOrRecordAreEmpty) {
  for (int i = TemplateTokenIndex(kAreaName); i <= TemplateTokenIndex(kLongFileDesc); ++i) {
    TemplateToken token = static_cast<TemplateToken>(i);
    EXPECT_EQ(FormatTokenValue(Values(), nullptr, nullptr, Node(token)), "")
        << TemplateTokenName(token);
  }
  // The total tokens need neither.
  EXPECT_EQ(FormatTokenValue(Values(), nullptr, nullptr, Node(kTotalFiles)), "1234567");
}

// A missing list and missing totals differ in effect: list texts come out empty, a total as "0".
// The age mark is empty although the record has RecWeek2, since its text comes from the list.
TEST_F(TemplateEngineTest, NoListGivesEmptyListTextsAndNoTotalsGiveZero) {
  TemplateValues values{.clock = platform_,
                        .program_version = "",
                        .list = nullptr,
                        .desc_ignore = {},
                        .totals = nullptr};
  EXPECT_EQ(FormatTokenValue(values, &area_, &record_, Node(kUserName)), "");
  EXPECT_EQ(FormatTokenValue(values, &area_, &record_, Node(kNew)), "");
  EXPECT_EQ(FormatTokenValue(values, &area_, &record_, Node(kTotalFiles)), "0");
}

// An unimplemented token has an empty value but still fills its width: five blanks, three blanks,
// then none for width 0. The warning comes with each write, so day is logged twice, and its number
// is the token's index.
TEST_F(TemplateEngineTest, NotImplementedTokensLogEachTimeTheyAreWritten) {
  EXPECT_EQ(Write("@day(5)|@blocksize(3,R)|@day(0)", &record_), "     |   |\n");
  EXPECT_EQ(LogLines(),
            (std::vector<LogLine>{
                {kModReadTpl, kLevelWarning, "  handler for 6 (day) not implemented"},
                {kModReadTpl, kLevelWarning, "  handler for 29 (blocksize) not implemented"},
                {kModReadTpl, kLevelWarning, "  handler for 6 (day) not implemented"},
            }));
}

// Without parentheses the tokens have no field to fill, so the texts around them close up to
// "abcd" while the warnings still come in order.
TEST_F(TemplateEngineTest, PlainNotImplementedTokensLogToo) {
  EXPECT_EQ(Write("a@ifile@b@blockbegin@c@blockend@d", &record_), "abcd\n");
  EXPECT_EQ(LogLines(),
            (std::vector<LogLine>{
                {kModReadTpl, kLevelWarning, "  handler for 7 (ifile) not implemented"},
                {kModReadTpl, kLevelWarning, "  handler for 44 (blockbegin) not implemented"},
                {kModReadTpl, kLevelWarning, "  handler for 45 (blockend) not implemented"},
            }));
}

struct AgeRow {
  const char* name;
  uint8_t flags;
  std::string mark;
};

class TemplateEngineAgeTest : public TemplateEngineTest,
                              public ::testing::WithParamInterface<AgeRow> {};

TEST_P(TemplateEngineAgeTest, AgeMarkOfTheFirstAgeBit) {
  // Replaces the fixture's RecWeek2 altogether, so the row's bits alone decide the mark.
  record_.flags = GetParam().flags;
  EXPECT_EQ(FormatTokenValue(Values(), &area_, &record_, Node(kNew)), GetParam().mark);
}

// RecFresh beside RecWeek1 doesn't change the mark, and a record with no age bit gets the same
// text as an older one.
INSTANTIATE_TEST_SUITE_P(
    Classes, TemplateEngineAgeTest,
    ::testing::Values(AgeRow{"week1", RecWeek1 | RecFresh, "*"}, AgeRow{"week2", RecWeek2, "+"},
                      AgeRow{"week3", RecWeek3, "#"}, AgeRow{"week4", RecWeek4, "~"},
                      AgeRow{"older", RecOlder, "old"}, AgeRow{"no_age_bit", 0, "old"},
                      // Tested in order: week1 wins over a later bit.
                      AgeRow{"week1_and_week3", RecWeek1 | RecWeek3, "*"}),
    [](const ::testing::TestParamInfo<AgeRow>& info) { return std::string(info.param.name); });

// 99999 is still written in bytes, without a K. From 100000 on the size is divided by 1024 and cut
// down: 100352 / 1024 = 98 exactly, while 100000 / 1024 = 97.66 gives 97K.
TEST_F(TemplateEngineTest, FileKSizeSwitchesToKilobytesAt100000Bytes) {
  FileRecord small = Record("A.ZIP", 99999);
  FileRecord big = Record("B.ZIP", 100352);
  EXPECT_EQ(Write("@fileksize(8,R)", &small), "   99999\n");
  EXPECT_EQ(Write("@fileksize(8,R)", &big), "     98K\n");
  FileRecord edge = Record("C.ZIP", 100000);
  EXPECT_EQ(Write("@fileksize(0,R)", &edge), "97K\n");
}

struct SizeRow {
  const char* name;
  uint64_t size;
  std::string bytes;
  std::string kilobytes;
};

class TemplateEngineSizeTest : public TemplateEngineTest,
                               public ::testing::WithParamInterface<SizeRow> {};

TEST_P(TemplateEngineSizeTest, FileSizesPastThirtyTwoBitsKeepEveryDigit) {
  FileRecord record = Record("BIG.ISO", GetParam().size);
  EXPECT_EQ(Write("@filesize(0,RC)|@fileksize(0,RC)", &record),
            GetParam().bytes + "|" + GetParam().kilobytes + "\n");
}

// The first two rows straddle 2^32: 4294967295 / 1024 is cut to 4194303, one byte more gives
// 4194304. For the largest 64-bit value the result is 2^54 - 1; adding 1023 to round up would
// overflow before the division.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TemplateEngineSizeTest,
    ::testing::Values(SizeRow{"largest_32_bit", 0xFFFFFFFFu, "4,294,967,295", "4,194,303K"},
                      SizeRow{"four_gib", uint64_t{1} << 32, "4,294,967,296", "4,194,304K"},
                      SizeRow{"five_gib", uint64_t{5} << 30, "5,368,709,120", "5,242,880K"},
                      SizeRow{"a_terabyte", 1000000000000u, "1,000,000,000,000", "976,562,500K"},
                      SizeRow{"largest_64_bit", UINT64_MAX, "18,446,744,073,709,551,615",
                              "18,014,398,509,481,983K"}),
    [](const ::testing::TestParamInfo<SizeRow>& info) { return std::string(info.param.name); });

TEST_F(TemplateEngineTest, TotalSizesPastThirtyTwoBitsKeepEveryDigit) {
  totals_.bytes = uint64_t{5} << 30;
  totals_.new_bytes = 1000000000000u;
  area_.stat_bytes = uint64_t{1} << 32;
  area_.stat_new_bytes = uint64_t{5} << 30;
  EXPECT_EQ(Write("@totalsize(0,RC) @totalksize(0,RC) @totalnewmsize(0,RC)", nullptr),
            "5,368,709,120 5,242,880 953,674\n");
  EXPECT_EQ(Write("@areabytes(0,RC) @areakbytes(0,RC) @newfileskbytes(0,RC)", nullptr),
            "4,294,967,296 4,194,304 5,242,880\n");
}

// Two ways to an empty description: a record without lines, and a first line that matches an entry
// of desc_ignore_, where case doesn't count.
TEST_F(TemplateEngineTest, FileDescIsEmptyWithoutDescriptionOrWhenIgnored) {
  FileRecord bare = Record("A.ZIP", 1);
  EXPECT_EQ(FormatTokenValue(Values(), &area_, &bare, Node(kFileDesc)), "");
  desc_ignore_ = {"no description"};
  record_.lines.front().text = "No Description";
  EXPECT_EQ(FormatTokenValue(Values(), &area_, &record_, Node(kFileDesc)), "");
}

// --- JustifyField ---

struct JustifyRow {
  const char* name;
  std::string text;
  size_t width;
  Justify justify;
  std::string field;
};

class TemplateEngineJustifyTest : public ::testing::TestWithParam<JustifyRow> {};

TEST_P(TemplateEngineJustifyTest, FitsTheField) {
  const JustifyRow& row = GetParam();
  EXPECT_EQ(JustifyField(row.text, row.width, row.justify, '.'), row.field);
}

// Centring halves the spare columns and gives an odd one to the right: 9 - 4 = 5 splits into 2 and
// 3. Text longer than the field loses its end under left, right and centre justification alike. A
// value outside the enum gives an empty string, not the unpadded text.
INSTANTIATE_TEST_SUITE_P(
    Justifications, TemplateEngineJustifyTest,
    ::testing::Values(JustifyRow{"left", "ABCD", 8, J::kLeft, "ABCD...."},
                      JustifyRow{"right", "ABCD", 8, J::kRight, "....ABCD"},
                      JustifyRow{"centre_even", "ABCD", 10, J::kCentre, "...ABCD..."},
                      JustifyRow{"centre_odd_extra_goes_right", "ABCD", 9, J::kCentre, "..ABCD..."},
                      JustifyRow{"none_ignores_width", "ABCDEFGH", 3, J::kNone, "ABCDEFGH"},
                      JustifyRow{"width0_is_none", "ABCDEFGH", 0, J::kRight, "ABCDEFGH"},
                      JustifyRow{"left_cut_at_right", "ABCDEFGH", 5, J::kLeft, "ABCDE"},
                      JustifyRow{"right_cut_at_right", "ABCDEFGH", 5, J::kRight, "ABCDE"},
                      JustifyRow{"centre_cut_at_right", "ABCDEFGH", 5, J::kCentre, "ABCDE"},
                      JustifyRow{"exact", "ABCDE", 5, J::kCentre, "ABCDE"},
                      JustifyRow{"empty_text", "", 3, J::kLeft, "..."},
                      JustifyRow{"unknown_justification", "ABCD", 8, static_cast<Justify>(7), ""}),
    [](const ::testing::TestParamInfo<JustifyRow>& info) { return std::string(info.param.name); });

// --- WriteTemplatePart ---

struct PartRow {
  const char* name;
  std::string tpl;
  std::string output;
};

class TemplateEnginePartTest : public TemplateEngineTest,
                               public ::testing::WithParamInterface<PartRow> {};

TEST_P(TemplateEnginePartTest, WritesThePart) {
  EXPECT_EQ(Write(GetParam().tpl, &record_), GetParam().output);
}

// The whitespace argument is a character code: 46 is a dot, 45 a dash, 42 a star. A group is
// collected and then fitted as one field: 11 + 7 = 18 characters in 25 columns leave 7 blanks. In
// the refit row the bar before the second adjustend joins the group, and the cut to 3 columns
// removes it. Further description lines repeat the node's text in front of them and bypass an open
// group. A zero fill ends a field at its first fill character, so the right-justified size, which
// would start with it, comes out empty.
INSTANTIATE_TEST_SUITE_P(
    Parts, TemplateEnginePartTest,
    ::testing::Values(
        PartRow{"thousands_right", "@filesize(10,RC)", " 1,234,567\n"},
        PartRow{"cut_at_right", "@filesize(5,R)", "12345\n"},
        PartRow{"name_padded", "[@filename(14)]", "[PKZ204G.EXE   ]\n"},
        PartRow{"whitespace_sets_fill", "@whitespace(46)@filename(14)|", "PKZ204G.EXE...|\n"},
        PartRow{"whitespace_text_is_written", "a@whitespace(45)b@filesize(9,R)", "ab--1234567\n"},
        PartRow{"centred", "@areadesc(13,C)|", "  Archivers  |\n"},
        PartRow{"adjusted_group", "@adjustbegin()@filename(0)@filesize(0,R)@adjustend(25,L)|",
                "PKZ204G.EXE1234567       |\n"},
        PartRow{"adjusted_group_keeps_texts",
                "<@adjustbegin()@filename(0) (@filesize(0,RC))@adjustend(26,R)>",
                "<   PKZ204G.EXE (1,234,567)>\n"},
        PartRow{"fill_inside_adjusted_group",
                "@adjustbegin()@whitespace(42)@filename(12)"
                "@adjustend(14,L)|",
                "PKZ204G.EXE***|\n"},
        // The group is cleared by adjustbegin only: a second adjustend
        // fits it again with its own text.
        PartRow{"adjustend_refits_the_last_group",
                "@adjustbegin()@filename(0)@adjustend(14,R)|@adjustend(3,L)|",
                "   PKZ204G.EXEPKZ|\n"},
        PartRow{"adjustend_without_group_fits_its_text", "ab@adjustend(5,R)|", "   ab|\n"},
        PartRow{"adjustbegin_starts_the_group_afresh",
                "@adjustbegin()@filename(0)@adjustbegin()@filesize(0,R)@adjustend(9,R)|",
                "  1234567|\n"},
        PartRow{"long_description_inside_group_goes_out_at_once",
                "@adjustbegin()@filename(0)\n@longfiledesc(0,N)@adjustend(12,L)|",
                "\nsecond\nthirdPKZ204G.EXE |\n"},
        PartRow{"long_description", "@filedesc(12,L)|\n  @longfiledesc(8,R)|",
                "First line  |\n    second|\n     third|\n"},
        PartRow{"long_description_no_width", "@filedesc(0,N)\n +@longfiledesc(0,N)",
                "First line\n +second\n +third\n"},
        PartRow{"nul_fill_ends_the_field", "@whitespace(0)@filename(14)|@filesize(9,R)|",
                "PKZ204G.EXE||\n"}),
    [](const ::testing::TestParamInfo<PartRow>& info) { return std::string(info.param.name); });

// The text in front of a token belongs to that token's node. With no second line the longfiledesc
// node writes nothing, so the one bar in both results is the text after it.
TEST_F(TemplateEngineTest, LongDescriptionOfOneLineWritesNothing) {
  FileRecord one = Record("A.ZIP", 10, {"only line"});
  // Not even the node's text "|".
  EXPECT_EQ(Write("@filedesc(0,N)|@longfiledesc(0,N)|", &one), "only line|\n");
  FileRecord none = Record("B.ZIP", 10);
  EXPECT_EQ(Write("@filedesc(0,N)|@longfiledesc(0,N)|", &none), "|\n");
}

// A match on the first line blanks the whole description, not just that line. The two further
// lines still count, so the newline, blank and plus sign in front of the token go out twice with
// nothing after them.
TEST_F(TemplateEngineTest, IgnoredDescriptionWritesOnlyTheNodeTextOfFurtherLines) {
  desc_ignore_ = {"FIRST LINE"};
  EXPECT_EQ(Write("@filedesc(0,N)\n +@longfiledesc(0,N)", &record_), "\n +\n +\n");
}

TEST_F(TemplateEngineTest, OfflineRecordWritesTheOfflineTextOverTheSkippedColumns) {
  record_.flags = RecOffline;
  // 10 + 8 columns of size and date, OFFLINE right-justified in them, then
  // " " in the 3 columns of the age mark.
  EXPECT_EQ(Write("@filename(12)@filesize(10,R)@filedate(8)@new(3)|", &record_),
            "PKZ204G.EXE            offline   |\n");
  // The texts before the skipped tokens count too: 1 + 10, 1 + 8, 1.
  EXPECT_EQ(Write("@filename(12) @filesize(10,R) @filedate(8) @new(3)|", &record_),
            "PKZ204G.EXE               offline   |\n");
  EXPECT_EQ(Write("@filename(12)@fileksize(9,R)@new(0)|", &record_), "PKZ204G.EXE   offline |\n");
}

// The group is still being collected when the age mark writes the offline text, so that text lands
// ahead of it. Its columns are 1 for the blank before filesize plus 9; the mark adds three blanks,
// and the group follows padded to 20.
TEST_F(TemplateEngineTest, OfflineColumnsInsideAnAdjustedGroupGoOutAtOnce) {
  record_.flags = RecOffline;
  EXPECT_EQ(Write("@adjustbegin()@filename(0) @filesize(9,R)@new(3)@adjustend(20,L)|", &record_),
            "   offline   PKZ204G.EXE         |\n");
}

// The dots fill the name to 12 columns and the size's 10 columns to "...offline". The mark's own
// value is a blank, so its field is one blank and two dots.
TEST_F(TemplateEngineTest, OfflineColumnsUseTheFillCharacter) {
  record_.flags = RecOffline;
  EXPECT_EQ(Write("@whitespace(46)@filename(12)@filesize(10,R)@new(3)", &record_),
            "PKZ204G.EXE....offline ..\n");
}

// The offline text is written by the age mark token. Without one the skipped size leaves neither
// blanks nor text, and the line goes on with the bar.
TEST_F(TemplateEngineTest, OfflineWithoutAgeMarkTokenLeavesTheColumnsOut) {
  record_.flags = RecOffline;
  EXPECT_EQ(Write("@filename(12)@filesize(10,R)|@filedesc(0,N)", &record_),
            "PKZ204G.EXE |First line\n");
}

TEST_F(TemplateEngineTest, FillCharacterAndGroupStartAfreshInEveryPart) {
  StringSink sink;
  WriteTemplatePart(sink, Values(), &area_, &record_, Nodes("@whitespace(46)@areaname(5,L)|"));
  WriteTemplatePart(sink, Values(), &area_, &record_, Nodes("@areaname(5,L)|"));
  EXPECT_EQ(sink.text(), "ARC..|\nARC  |\n");
}

// The name and area fields keep their width as blanks. longfiledesc without a record writes
// nothing, its leading bar included, which is why two bars remain of three.
TEST_F(TemplateEngineTest, TokensWithoutAreaOrRecordWriteFillOnly) {
  StringSink sink;
  WriteTemplatePart(sink, Values(), nullptr, nullptr,
                    Nodes("@filename(5)|@areaname(3,R)|@longfiledesc(4,L)|@totalfiles(0,N)"));
  EXPECT_EQ(sink.text(), "     |   |1234567\n");
}

// The marker lines vanish with their line ends: no blank line is left between top, row and bottom.
TEST_F(TemplateEngineTest, MarkersWriteTheirText) {
  TemplateParts parts = Parse("top\n@begin@\nrow @filename(0)\n@end@\nbottom\n");
  StringSink sink;
  WriteTemplateParts(sink, Values(), &area_, &record_, parts);
  EXPECT_EQ(sink.text(), "top\nrow PKZ204G.EXE\nbottom\n");
}

// --- PreparedPart ---

// Templates and records of every kind, each written from its nodes and from
// the part prepared of them: the same bytes and the same log lines.
TEST_F(TemplateEngineTest, PreparedPartWritesWhatItsNodesWrite) {
  const std::vector<std::string> templates = {
      " @filename(12) @fileksize(7,R) @filedate(8) @new(1) @filedesc(46,L)\n"
      "                                 @longfiledesc(46,L)\n",
      "@filesize(10,RC)|@filedlc(3,R)|@areaname(0,N)|@totalfiles(0,RC)|@time(0) @date(0)\n",
      "@whitespace(46)@filename(14)|@new(3)|@whitespace(0)@filename(14)|@filesize(9,R)|",
      "<@adjustbegin()@filename(0) (@filesize(0,RC))@adjustend(26,R)>@filename(9,C)\n",
      "a\nb@filedesc(0,N)\n\n +@longfiledesc(4,C)\n",
      "@filename(12)@fileksize(9,R)@new(0)|@filedate(8) @new(3)|@filesize(2,R)",
      "@day(5)|@ifile@|@areadesc(3,R)",
      "",
  };
  FileRecord offline = record_;
  offline.flags = RecOffline;
  // 99999 and 100000 lie on both sides of the switch to kilobytes; the records have one line and
  // none.
  FileRecord one_line = Record("ONE.ZIP", 99999, {"only line"}, RecWeek1);
  FileRecord no_lines = Record("NONE.ZIP", 100000);
  FileRecord comment = Record("-", 0, {"", "  -- comment --"});
  const std::vector<const FileRecord*> records = {&record_,  &offline, &one_line,
                                                  &no_lines, &comment, nullptr};
  for (const std::vector<std::string>& ignore :
       {std::vector<std::string>{}, std::vector<std::string>{"first LINE"}}) {
    desc_ignore_ = ignore;
    for (const std::string& tpl : templates) {
      TemplateNodes nodes = Nodes(tpl);
      // Prepared once and used for every record and area, so anything one write left behind in it
      // would show in a later one.
      PreparedPart prepared(nodes);
      for (const FileRecord* record : records) {
        for (const FileArea* area :
             {static_cast<const FileArea*>(&area_), static_cast<const FileArea*>(nullptr)}) {
          // Names the combination in a failure, since 2 ignore lists, 8 templates, 6 records and 2
          // area choices make 192 passes.
          SCOPED_TRACE(tpl + (record ? " / " + std::string(record->name.view()) : " / none") +
                       (area ? "" : " / no area") + (ignore.empty() ? "" : " / ignored"));
          StringSink from_nodes;
          WriteTemplatePart(from_nodes, Values(), area, record, nodes);
          std::vector<LogLine> nodes_log = LogLines();
          // Must come after nodes_log is taken. Moving the start to the log's present size keeps
          // those lines out of the next LogLines(), which then holds what the prepared part
          // logged.
          log_start_ = platform_.Content("korvex.log").value_or("").size();

          TextWriter writer(platform_.OpenWrite("PART.TXT", WriteMode::kTruncate));
          TextWriterSink sink(writer);
          WriteTemplatePart(sink, Values(), area, record, prepared);
          ASSERT_TRUE(sink.Flush());
          ASSERT_TRUE(writer.Close());
          // The file has CR LF where the string sink has LF, so the expected text is converted
          // first.
          EXPECT_EQ(platform_.Content("PART.TXT"), CrLf(from_nodes.text()));
          EXPECT_EQ(LogLines(), nodes_log);
          log_start_ = platform_.Content("korvex.log").value_or("").size();
        }
      }
    }
  }
}

// --- WriteTemplateFile ---

TEST_F(TemplateEngineTest, TemplateFileIsWrittenInTextMode) {
  TemplateParts parts = Parse("@filename(0)\n@filedesc(0,N)\n@begin@\n@end@\nend\n");
  platform_.AddFile("tmp/FILE_ID.DIZ", "old content that is longer");
  ASSERT_TRUE(WriteTemplateFile(platform_, "tmp/FILE_ID.DIZ", parts, Values(), &area_, &record_));
  EXPECT_EQ(platform_.Content("tmp/FILE_ID.DIZ"), "PKZ204G.EXE\r\nFirst line\r\nend\r\n");
}

// Empty parts are no error: the file is created with no bytes and the call succeeds.
TEST_F(TemplateEngineTest, TemplateFileWithoutTemplateIsEmpty) {
  ASSERT_TRUE(
      WriteTemplateFile(platform_, "FILE_ID.DIZ", TemplateParts{}, Values(), &area_, &record_));
  EXPECT_EQ(platform_.Content("FILE_ID.DIZ"), "");
}

// Two points of failure: opening the file, and writing to it once open. In both the call returns
// false and no file is left behind, so a caller doesn't find half a file.
TEST_F(TemplateEngineTest, TemplateFileThatCannotBeCreatedOrWrittenFails) {
  TemplateParts parts = Parse("@filename(0)\n");
  platform_.FailOpenWrite("A.DIZ");
  EXPECT_FALSE(WriteTemplateFile(platform_, "A.DIZ", parts, Values(), &area_, &record_));
  EXPECT_FALSE(platform_.HasFile("A.DIZ"));
  platform_.FailWrites("B.DIZ");
  EXPECT_FALSE(WriteTemplateFile(platform_, "B.DIZ", parts, Values(), &area_, &record_));
  EXPECT_FALSE(platform_.HasFile("B.DIZ"));
}

// current_list counts from 0, so 1 picks the second list. The ignore texts come from
// list_defaults, not from the list.
TEST_F(TemplateEngineTest, CurrentListValuesTakeTheCurrentList) {
  Config config;
  config.lists.resize(2);
  config.lists[1].user_name = "Second";
  config.current_list = 1;
  config.list_defaults.desc_ignore = {"x"};
  TemplateValues values = CurrentListValues(platform_, config, "Korvex/W32", nullptr);
  // Points into config.lists, so config must outlive the values and the vector must not grow
  // meanwhile.
  EXPECT_EQ(values.list, &config.lists[1]);
  EXPECT_EQ(values.program_version, "Korvex/W32 1.09a");
  EXPECT_EQ(values.desc_ignore.size(), 1u);
  // Past the two lists there are: the list becomes null, with no fallback to another one.
  config.current_list = 5;
  EXPECT_EQ(CurrentListValues(platform_, config, "Korvex/2", nullptr).list, nullptr);
}

}  // namespace

/*
 * Runs short configuration texts through LoadCtl and checks the ListDef that each LIST block
 * leaves in the configuration, along with the success flag and the printed messages. Most blocks
 * are rows of one parameterized test, which puts a LIST line in front of the row's body and
 * compares the outcome. The separate tests at the end cover what one block cannot show: defaults
 * set outside it, lines after it, long mask lists and a LIST line without a usable name.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "config/config.h"
#include "tests/config/ctl_load.h"

namespace {

struct ListCase {
  const char* name;
  std::string body;  // the lines after LIST "out.txt"
  bool ok;
  std::string printed;
  std::function<void(const ListDef&)> check;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ListBlockTest : public ::testing::TestWithParam<ListCase> {};

// A block with errors still leaves one definition with its output file, so these checks apply to
// rows with ok false as well.
TEST_P(ListBlockTest, FillsTheDefinition) {
  const ListCase& c = GetParam();
  CtlLoad l = LoadCtl("LIST \"out.txt\"\n" + c.body);
  EXPECT_EQ(l.ok, c.ok);
  EXPECT_EQ(l.printed, c.printed);
  ASSERT_EQ(l.config.lists.size(), 1u);
  EXPECT_EQ(l.config.lists[0].output_file, "out.txt");
  if (c.check) c.check(l.config.lists[0]);
}

// Reduces the rules to plain pairs, so that one comparison covers masks, numbers and order, and
// gtest can print the difference.
std::vector<std::pair<std::string, int>> Ages(const ListDef& d) {
  std::vector<std::pair<std::string, int>> out;
  for (const FileAgeRule& r : d.file_ages) out.emplace_back(r.mask, r.days);
  return out;
}

std::vector<std::pair<std::string, int>> Checks(const ListDef& d) {
  std::vector<std::pair<std::string, int>> out;
  for (const AreaCheckRule& r : d.area_checks) out.emplace_back(r.mask, r.check_flags);
  return out;
}

using Rules = std::vector<std::pair<std::string, int>>;

// The printed text and ok are separate results: an unquoted HEADER value prints an error but
// leaves ok true, while a bad FORMAT, an unknown word or a wrong END line makes it false. Columns
// count from 0, so HEADERS after two spaces is at col 2. The row name becomes part of the test
// name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListBlockTest,
    ::testing::Values(
        ListCase{"QuotedFields",
                 "USERNAME \"Joe\"\nSYSTEMNAME \"Joe's BBS\"\nOFFLINE \"[offline]\"\n"
                 "WEEK1 \"*\"\nWEEK2 \"+\"\nWEEK3 \"-\"\nWEEK4 \".\"\nOLDER \" \"\n"
                 "HEADER \"head.tpl\"\nSTATISTIC \"stat.tpl\"\nFOOTER \"foot.tpl\"\n"
                 "HEADER \"head2.tpl\"\nEND LIST\n",
                 true, "",
                 [](const ListDef& d) {
                   EXPECT_EQ(d.user_name, "Joe");
                   EXPECT_EQ(d.system_name, "Joe's BBS");
                   EXPECT_EQ(d.offline, "[offline]");
                   // Joining the five marks checks them together, including that the single space
                   // given to OLDER is kept and not trimmed away.
                   EXPECT_EQ(d.week1 + d.week2 + d.week3 + d.week4 + d.older, "*+-. ");
                   // HEADER was given twice, and the second value replaced the first.
                   EXPECT_EQ(d.header_template, "head2.tpl");
                   EXPECT_EQ(d.statistic_template, "stat.tpl");
                   EXPECT_EQ(d.footer_template, "foot.tpl");
                   EXPECT_FALSE(d.no_closing_banner);
                 }},
        ListCase{"FileAgeRulesInOrder",
                 "FILEAGE 14\nFILEAGE 7 \"UTIL.*\"\nFILEAGE many\nFILEAGE 3 UTIL\nEND LIST\n", true,
                 "",
                 [](const ListDef& d) {
                   // A mask counts only in quotes, so the bare UTIL is ignored and the rule gets
                   // "*". A word that is not a number gives 0 days, and the rule is still added.
                   EXPECT_EQ(Ages(d), (Rules{{"*", 14}, {"UTIL.*", 7}, {"*", 0}, {"*", 3}}));
                 }},
        ListCase{"AreaCheckLetters",
                 "AREACHECK Files Age \"UTIL\"\nAREACHECK D\nAREACHECK x\nAREACHECK o f\n"
                 "AREACHECK F ; A \"X\"\nAREACHECK \"ONLY\"\nAREACHECK F \"M\" D \"N\"\nEND LIST\n",
                 true, "",
                 [](const ListDef& d) {
                   // The first letter of each word before the quoted mask sets a bit, in either
                   // case: F 0x01, A 0x02, O 0x04, D 0x08. "Files Age" is thus 0x03 and "o f" is
                   // 0x05, while x adds nothing. A semicolon ends the line, so the A and "X" after
                   // it are lost. Reading also stops at the first quoted mask, so D "N" has no
                   // effect.
                   EXPECT_EQ(Checks(d), (Rules{{"UTIL", 0x03},
                                               {"*", 0x08},
                                               {"*", 0},
                                               {"*", 0x05},
                                               {"*", 0x01},
                                               {"ONLY", 0},
                                               {"M", 0x01}}));
                 }},
        ListCase{"IncludeExcludeInOrder",
                 "INCLUDE \"*\"\nEXCLUDE \"PRIVATE\"\ninclude \"PRIVATE.UP\"\nEND LIST\n", true, "",
                 [](const ListDef& d) {
                   // Includes and excludes share one list, which keeps the order in which they
                   // were mixed in the file.
                   ASSERT_EQ(d.area_masks.size(), 3u);
                   EXPECT_EQ(d.area_masks[0].mask, "*");
                   EXPECT_TRUE(d.area_masks[0].is_include);
                   EXPECT_EQ(d.area_masks[1].mask, "PRIVATE");
                   EXPECT_FALSE(d.area_masks[1].is_include);
                   EXPECT_TRUE(d.area_masks[2].is_include);
                 }},
        ListCase{"AreaTemplates", "AREA \"area.tpl\"\nAREA \"util.tpl\" \"UTIL*\"\nEND LIST\n",
                 true, "",
                 [](const ListDef& d) {
                   ASSERT_EQ(d.area_templates.size(), 2u);
                   EXPECT_EQ(d.area_templates[0].template_file, "area.tpl");
                   // A template given without a mask gets "*".
                   EXPECT_EQ(d.area_templates[0].mask, "*");
                   EXPECT_EQ(d.area_templates[1].template_file, "util.tpl");
                   EXPECT_EQ(d.area_templates[1].mask, "UTIL*");
                 }},
        ListCase{"NoCopyright", "NO_COPYRIGHT\nend list\n", true, "",
                 [](const ListDef& d) { EXPECT_TRUE(d.no_closing_banner); }},
        ListCase{"FormatJson", "format json\nEND LIST\n", true, "",
                 [](const ListDef& d) { EXPECT_EQ(d.format, ListFormat::kJson); }},
        ListCase{"FormatTextByDefault", "END LIST\n", true, "",
                 [](const ListDef& d) { EXPECT_EQ(d.format, ListFormat::kText); }},
        ListCase{"LastFormatCounts", "FORMAT JSON\nFORMAT Text\nEND LIST\n", true, "",
                 [](const ListDef& d) { EXPECT_EQ(d.format, ListFormat::kText); }},
        ListCase{"FormatUnknown", "FORMAT XML\nEND LIST\n", false,
                 "[ERROR] line 2: FORMAT \"XML\" unknown, TEXT or JSON expected\n", nullptr},
        ListCase{"FormatMissing", "FORMAT\nEND LIST\n", false,
                 "[ERROR] line 2: FORMAT \"\" unknown, TEXT or JSON expected\n", nullptr},
        ListCase{"EndAlone", "FILEAGE 5\nEND\nLOG.LOGFILE \"x.log\"\n", false,
                 "[ERROR] END LIST expected in line 3\n",
                 [](const ListDef& d) { EXPECT_EQ(d.file_ages.size(), 1u); }},
        ListCase{"EndWrongWord", "END LISTS\n", false, "[ERROR] END LIST expected in line 2\n",
                 nullptr},
        ListCase{"Sentinel", "D_U_M_M_Y\nEND LIST\n", false,
                 "[ERROR] No handler for token 18 (D_U_M_M_Y), line 2\n", nullptr},
        ListCase{"UnknownWord", "  HEADERS \"h.tpl\"\nEND LIST\n", false,
                 "[ERROR] Wrong token \"HEADERS\" in line 2,col 2\n", nullptr},
        ListCase{"TopLevelKeywordInside", "LST.OLDER \"old\"\nEND LIST\n", false,
                 "[ERROR] Wrong token \"LST.OLDER\" in line 2,col 0\n", nullptr},
        ListCase{"ClosedByEndOfFile", "FILEAGE 14\nFILEAGE 7 \"UTIL.*\"\n", true, "",
                 [](const ListDef& d) {
                   // The end of the file closes the block without a message, and the rules read so
                   // far are kept.
                   EXPECT_EQ(Ages(d), (Rules{{"*", 14}, {"UTIL.*", 7}}));
                 }},
        ListCase{"QuotedValueMissing", "HEADER head.tpl\nEND LIST\n", true,
                 "[ERROR] No definition for HEADER in line 2\n",
                 [](const ListDef& d) { EXPECT_EQ(d.header_template, ""); }}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST(ListBlockTest, StartsFromTheDefaultsSetBeforeIt) {
  CtlLoad l = LoadCtl(
      "LST.USERNAME \"Joe\"\nLST.SYSTEMNAME \"Board\"\nLST.OFFLINE \"off\"\n"
      "LST.WEEK1 \"1\"\nLST.WEEK2 \"2\"\nLST.WEEK3 \"3\"\nLST.WEEK4 \"4\"\nLST.OLDER \"old\"\n"
      "LIST \"a.txt\"\nEND LIST\n"
      "LIST \"b.txt\"\nOLDER \"own\"\nEND LIST\n"
      "LST.OLDER \"later\"\nLST.USERNAME \"Ann\"\n");
  ASSERT_TRUE(l.ok);
  ASSERT_EQ(l.config.lists.size(), 2u);
  // The block takes its copy of the defaults at the LIST line. The LST lines that come after both
  // blocks change list_defaults but neither list, and the OLDER inside the second block changes
  // that block alone.
  const ListDef& a = l.config.lists[0];
  EXPECT_EQ(a.user_name, "Joe");
  EXPECT_EQ(a.system_name, "Board");
  EXPECT_EQ(a.offline, "off");
  EXPECT_EQ(a.week1 + a.week2 + a.week3 + a.week4, "1234");
  EXPECT_EQ(a.older, "old");
  EXPECT_EQ(l.config.lists[1].older, "own");
  EXPECT_EQ(l.config.lists[1].user_name, "Joe");
  EXPECT_EQ(l.config.list_defaults.older, "later");
}

TEST(ListBlockTest, LineAfterEndAloneIsAConfigurationLine) {
  CtlLoad l = LoadCtl("LIST \"a.txt\"\nEND\nLOG.LOGFILE \"x.log\"\n");
  EXPECT_FALSE(l.ok);
  // The faulty END still closes the block. If it did not, LOG.LOGFILE would be taken for a wrong
  // word inside the list and log_file would stay unset.
  EXPECT_EQ(l.config.log_file, "x.log");
  EXPECT_EQ(l.config.lists.size(), 1u);
}

TEST(ListBlockTest, AreaMasksPastTwentyFiveAreKept) {
  std::string body;
  for (int i = 0; i < 26; ++i) {
    // Even numbers are includes and odd ones excludes, so a lost or swapped entry shows up in the
    // flag as well as in the mask.
    body += (i % 2 ? "EXCLUDE \"A" : "INCLUDE \"A") + std::to_string(i) + "\"\n";
  }
  CtlLoad l = LoadCtl("LIST \"a.txt\"\n" + body + "END LIST\n");
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.printed, "");
  const std::vector<AreaMask>& masks = l.config.lists[0].area_masks;
  ASSERT_EQ(masks.size(), 26u);
  for (size_t i = 0; i < masks.size(); ++i) {
    EXPECT_EQ(masks[i].mask, "A" + std::to_string(i));
    EXPECT_EQ(masks[i].is_include, i % 2 == 0);
  }
}

// Without quotes the name is not taken. The message is printed, but the load succeeds and the list
// is added with an empty output file.
TEST(ListBlockTest, OutputFileMissing) {
  CtlLoad l = LoadCtl("LIST all.txt\nEND LIST\n");
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.printed, "[ERROR] No definition for LIST in line 1\n");
  ASSERT_EQ(l.config.lists.size(), 1u);
  EXPECT_EQ(l.config.lists[0].output_file, "");
}

}  // namespace

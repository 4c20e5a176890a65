/*
 * Checks the two block keywords BBS.WRAP and BBS.AUTOUUE_HDR, whose inner lines fill one WrapDef
 * or AutoUueDef up to the matching END line. The parameterized tests put a fixed opening line
 * before each row's body, load the result through LoadCtl and compare the flag, the printed text
 * and the single definition produced. Separate tests cover what needs several blocks or other
 * opening lines: masks, order, long lists and reading on after a bare END.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "tests/config/ctl_load.h"

namespace {

struct WrapCase {
  const char* name;
  std::string body;  // the lines after BBS.WRAP "*"
  bool ok;
  std::string printed;
  std::function<void(const WrapDef&)> check;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class WrapBlockTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapBlockTest, FillsTheDefinition) {
  const WrapCase& c = GetParam();
  CtlLoad l = LoadCtl("BBS.WRAP \"*\"\n" + c.body);
  EXPECT_EQ(l.ok, c.ok);
  EXPECT_EQ(l.printed, c.printed);
  // Rows that fail come through here as well: a block with errors still leaves its definition
  // behind. The test has to stop if there is none, because element 0 is read next.
  ASSERT_EQ(l.config.wrap_defs.size(), 1u);
  EXPECT_EQ(l.config.wrap_defs[0].masks, std::vector<std::string>{"*"});
  if (c.check) c.check(l.config.wrap_defs[0]);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapBlockTest,
    ::testing::Values(
        WrapCase{"CheckLetters", "CHECK A N\nEND WRAP\n", true, "",
                 [](const WrapDef& d) { EXPECT_EQ(d.check_mode, 0x03); }},
        WrapCase{"StripWords", "STRIP Ascii Controls\nEND WRAP\n", true, "",
                 [](const WrapDef& d) { EXPECT_EQ(d.strip_mode, 0x05); }},
        WrapCase{"BitsAccumulate", "STRIP i\nSTRIP x c\nCHECK n\nCHECK all\nEND WRAP\n", true, "",
                 [](const WrapDef& d) {
                   // Repeated lines add bits instead of replacing them: "i" gives 0x02, the
                   // unknown "x" adds nothing without a message, and "c" adds 0x04, which makes
                   // 0x06.
                   EXPECT_EQ(d.strip_mode, 0x06);
                   EXPECT_EQ(d.check_mode, 0x03);
                 }},
        WrapCase{"SemicolonEndsTheWords", "STRIP A ;C I\nCHECK ; A\nEND WRAP\n", true, "",
                 [](const WrapDef& d) {
                   EXPECT_EQ(d.strip_mode, 0x01);
                   EXPECT_EQ(d.check_mode, 0);
                 }},
        WrapCase{"Leave", "LEAVE \"-+.,\"\nEND WRAP\n", true, "",
                 [](const WrapDef& d) { EXPECT_EQ(d.leave, "-+.,"); }},
        WrapCase{"ReplacePairs",
                 "REPLACE_STR \"(c)\" \"\"\nREPLACE_STR \"---\"\nREPLACE_STR \"a\" \"b\" \"c\"\n"
                 "REPLACE_STR \"x\" y\nEND WRAP\n",
                 true, "",
                 [](const WrapDef& d) {
                   // An absent second string means "replace with nothing" and is no error. A third
                   // string is ignored, and the unquoted y does not count as a string.
                   EXPECT_EQ(d.replace, (Pairs{{"(c)", ""}, {"---", ""}, {"a", "b"}, {"x", ""}}));
                 }},
        WrapCase{"ReplaceWithoutText", "REPLACE_STR\nEND WRAP\n", true,
                 "[ERROR] No definition for REPLACE_STR in line 2\n",
                 [](const WrapDef& d) {
                   // Without any string the message is printed, yet an empty pair is still added
                   // and the load succeeds.
                   EXPECT_EQ(d.replace, (Pairs{{"", ""}}));
                 }},
        WrapCase{"WrapLen", "WRAP_LEN 45\nEND WRAP\n", true, "",
                 [](const WrapDef& d) { EXPECT_EQ(d.wrap_len, 45); }},
        WrapCase{"WrapLenLow16Bits", "WRAP_LEN 65581\nEND WRAP\n", true, "",
                 [](const WrapDef& d) { EXPECT_EQ(d.wrap_len, 45); }},
        WrapCase{"NoWrapLen", "END WRAP\n", true, "",
                 [](const WrapDef& d) { EXPECT_EQ(d.wrap_len, 0); }},
        WrapCase{"EndAlone", "WRAP_LEN 45\nEND\n", false, "[ERROR] END WRAP expected in line 3 d\n",
                 [](const WrapDef& d) { EXPECT_EQ(d.wrap_len, 45); }},
        WrapCase{"EndOtherBlock", "END AUTOUUE\n", false, "[ERROR] END WRAP expected in line 2 d\n",
                 nullptr},
        WrapCase{"Sentinel", "D_U_M_M_Y\nEND WRAP\n", false,
                 "[ERROR] No handler for token 6 (D_U_M_M_Y), line 2\n", nullptr},
        WrapCase{"UnknownWord", "   WRAPLEN 45\nend wrap\n", false,
                 "[ERROR] Wrong token \"WRAPLEN\" in line 2,col 3\n", nullptr},
        WrapCase{"EndOfFile", "CHECK A\n", true, "",
                 [](const WrapDef& d) { EXPECT_EQ(d.check_mode, 0x01); }}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

// Eleven masks are given and ten are kept, the last being dropped without a message. A line with
// no mask is accepted too. In the third block the unquoted word ends the list, so "X" is not read.
TEST(WrapBlockTest, MasksOnTheKeywordLine) {
  CtlLoad l = LoadCtl(
      "BBS.WRAP \"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"7\" \"8\" \"9\" \"10\" \"11\"\nEND WRAP\n"
      "BBS.WRAP\nEND WRAP\n"
      "BBS.WRAP \"UTIL*\" FILES \"X\"\nEND WRAP\n");
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.printed, "");
  ASSERT_EQ(l.config.wrap_defs.size(), 3u);
  EXPECT_EQ(l.config.wrap_defs[0].masks,
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_TRUE(l.config.wrap_defs[1].masks.empty());
  EXPECT_EQ(l.config.wrap_defs[2].masks, std::vector<std::string>{"UTIL*"});
}

TEST(WrapBlockTest, ReplacePairsPastFortyAreKept) {
  std::string text = "BBS.WRAP \"*\"\n";
  // Builds 41 pairs, one more than forty, each with its own number as the first string so that a
  // lost or misplaced pair shows up.
  for (int i = 0; i < 41; ++i) text += "REPLACE_STR \"" + std::to_string(i) + "\" \"x\"\n";
  text += "END WRAP\n";
  CtlLoad l = LoadCtl(text);
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.printed, "");
  const auto& replace = l.config.wrap_defs[0].replace;
  ASSERT_EQ(replace.size(), 41u);
  for (size_t i = 0; i < replace.size(); ++i) EXPECT_EQ(replace[i].first, std::to_string(i));
}

// A bare END is reported as an error but closes the block all the same. Were the block still open,
// the next BBS.WRAP would be taken for one of its inner lines and no second definition would
// appear.
TEST(WrapBlockTest, LineAfterEndAloneIsAConfigurationLine) {
  CtlLoad l = LoadCtl("BBS.WRAP \"*\"\nEND\nBBS.WRAP \"UTIL\"\nWRAP_LEN 40\nEND WRAP\n");
  EXPECT_FALSE(l.ok);
  ASSERT_EQ(l.config.wrap_defs.size(), 2u);
  EXPECT_EQ(l.config.wrap_defs[1].wrap_len, 40);
}

struct AutoUueCase {
  const char* name;
  std::string body;  // the lines after BBS.AUTOUUE_HDR "*"
  bool ok;
  std::string printed;
  std::function<void(const AutoUueDef&)> check;
};
void PrintTo(const AutoUueCase& c, std::ostream* os) { *os << c.name; }

class AutoUueBlockTest : public ::testing::TestWithParam<AutoUueCase> {};

TEST_P(AutoUueBlockTest, FillsTheDefinition) {
  const AutoUueCase& c = GetParam();
  CtlLoad l = LoadCtl("BBS.AUTOUUE_HDR \"*\"\n" + c.body);
  EXPECT_EQ(l.ok, c.ok);
  EXPECT_EQ(l.printed, c.printed);
  ASSERT_EQ(l.config.auto_uue_defs.size(), 1u);
  if (c.check) c.check(l.config.auto_uue_defs[0]);
}

// The three yes/no keywords own one bit each, 0x07 together, and "No" sets nothing. The word Add
// is valid for DEL_HDR alone; after ADD_DIZ it is a wrong definition. The number in a message is
// the keyword's own number within this block, not its number at the top level.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoUueBlockTest,
    ::testing::Values(
        AutoUueCase{"Flags", "ADD_DIZ Yes\nADD_HDR yes\nDEL_HDR YES\nEND AUTOUUE\n", true, "",
                    [](const AutoUueDef& d) { EXPECT_EQ(d.hdr_flags, 0x07); }},
        AutoUueCase{"NoSetsNothing", "ADD_DIZ No\nADD_HDR no\nDEL_HDR NO\nEND AUTOUUE\n", true, "",
                    [](const AutoUueDef& d) { EXPECT_EQ(d.hdr_flags, 0); }},
        AutoUueCase{"DelHdrAdd", "DEL_HDR Add\nEND AUTOUUE\n", true, "",
                    [](const AutoUueDef& d) {
                      EXPECT_EQ(d.hdr_flags, kHdrDelHdr | kHdrDelAdd);
                      // Add sets both bits, so code that tests just kHdrDelHdr treats it like a
                      // plain Yes.
                      EXPECT_TRUE(d.hdr_flags & kHdrDelHdr);
                    }},
        AutoUueCase{"DelHdrMaybe", "DEL_HDR maybe\nEND AUTOUUE\n", false,
                    "[ERROR] 3 (DEL_HDR), line 2 : definition wrong\n",
                    [](const AutoUueDef& d) { EXPECT_EQ(d.hdr_flags, 0); }},
        AutoUueCase{"AddDizAdd", "ADD_DIZ Add\nEND AUTOUUE\n", false,
                    "[ERROR] 1 (ADD_DIZ), line 2 : definition wrong\n", nullptr},
        AutoUueCase{"AddHdrMissingWord", "ADD_HDR\nEND AUTOUUE\n", false,
                    "[ERROR] 2 (ADD_HDR), line 2 : definition wrong\n", nullptr},
        AutoUueCase{
            "DescLines", "DESC \"From $(FROM)\"\nDESC \"$(SUBJ) $(BAD)\"\nEND AUTOUUE\n", true,
            ":error, wrong $(BAD) macro in line 3,col 7\n",
            [](const AutoUueDef& d) {
              ASSERT_EQ(d.desc_lines.size(), 2u);
              EXPECT_EQ(d.desc_lines[0].text, "From $(FROM)");
              // The node starts at offset 0 and covers the five characters of "From ", blank
              // included, before the macro.
              EXPECT_EQ(d.desc_lines[0].nodes, (std::vector<MacroNode>{{0, 5, kMacroFrom}}));
              // The text is stored as written, unknown macro included. $(SUBJ) fills offsets 0 to
              // 6, so the reported column 7 is the blank before $(BAD).
              EXPECT_EQ(d.desc_lines[1].text, "$(SUBJ) $(BAD)");
            }},
        AutoUueCase{"EndAlone", "END\n", false, "[ERROR] END AUTOUUE expected in line 2 d\n",
                    nullptr},
        AutoUueCase{"Sentinel", "D_U_M_M_Y\nEND AUTOUUE\n", false,
                    "[ERROR] No handler for token 5 (D_U_M_M_Y), line 2\n", nullptr},
        AutoUueCase{"UnknownWord", "CHECK A\nEND AUTOUUE\n", false,
                    "[ERROR] Wrong token \"CHECK\" in line 2,col 0\n", nullptr},
        AutoUueCase{"EndOfFile", "ADD_HDR Yes\n", true, "",
                    [](const AutoUueDef& d) { EXPECT_EQ(d.hdr_flags, kHdrAddHdr); }}),
    [](const ::testing::TestParamInfo<AutoUueCase>& info) { return info.param.name; });

TEST(AutoUueBlockTest, MasksAndOrder) {
  CtlLoad l = LoadCtl(
      "BBS.AUTOUUE_HDR \"UTIL*\" \"C:\\FILES\\UTIL\\\"\nADD_HDR Yes\nEND AUTOUUE\n"
      "BBS.AUTOUUE_HDR \"*\"\nEND AUTOUUE\n");
  EXPECT_TRUE(l.ok);
  ASSERT_EQ(l.config.auto_uue_defs.size(), 2u);
  EXPECT_EQ(l.config.auto_uue_defs[0].masks,
            (std::vector<std::string>{"UTIL*", "C:\\FILES\\UTIL\\"}));
  EXPECT_EQ(l.config.auto_uue_defs[0].hdr_flags, kHdrAddHdr);
  EXPECT_EQ(l.config.auto_uue_defs[1].masks, std::vector<std::string>{"*"});
  // The pointer to the block being filled is null again once the last block has been closed.
  EXPECT_EQ(l.config.current_auto_uue, nullptr);
}

}  // namespace

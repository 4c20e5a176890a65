/*
 * Checks how the ARC.RAR, ARC.ZIP and ARC.EXTERNAL blocks of a control file are loaded. Each case
 * passes a small text to LoadCtl, which runs LoadConfig on a fake platform, and then compares
 * three things: the result, the exact printed messages and the fields of the Config. One table
 * covers the IDENT signature line, the other the remaining commands, repeated blocks and errors.
 * The messages contain line and column numbers, so a change to a case's text usually changes its
 * expected output as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "config/config.h"
#include "tests/config/ctl_load.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct IdentCase {
  const char* name;
  std::string line;  // inside ARC.EXTERNAL ARJ, line 2
  std::string printed;
  int offset;
  Bytes bytes;
};
// GoogleTest finds this by argument lookup and shows the name when a case fails, instead of the
// raw bytes of the struct.
void PrintTo(const IdentCase& c, std::ostream* os) { *os << c.name; }

class ArcBlockIdentTest : public ::testing::TestWithParam<IdentCase> {};

TEST_P(ArcBlockIdentTest, ReadsTheSignature) {
  const IdentCase& c = GetParam();
  CtlLoad l = LoadCtl("ARC.EXTERNAL ARJ\n" + c.line + "\nEND ARC\n");
  EXPECT_TRUE(l.ok);  // IDENT errors only print
  EXPECT_EQ(l.printed, c.printed);
  // Stops the test here when the block was not stored, before element 0 is used.
  ASSERT_EQ(l.config.external_defs.size(), 1u);
  const ArcDef& d = l.config.external_defs[0];
  EXPECT_EQ(d.name, "ARJ");
  EXPECT_EQ(d.ident_offset, c.offset);
  EXPECT_EQ(d.ident_bytes, c.bytes);
  EXPECT_EQ(d.ident_length(), static_cast<int32_t>(c.bytes.size()));
}

// Digits are taken in pairs, and a lone last digit becomes the high half of a byte: 1F8B0 gives 1F
// 8B 00. A character that is not hex is reported with its index in the line and counts as 0
// without being skipped, so "12 34" is read as 12, 03, 40. Without a comma nothing is stored and
// an earlier IDENT stays; with one, the new line replaces both offset and bytes. An offset without
// digits is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArcBlockIdentTest,
    ::testing::Values(
        IdentCase{"TwoBytes", "IDENT 0,60EA", "", 0, {0x60, 0xEA}},
        IdentCase{"LowerCaseHex", "  IDENT   2,2d6c68", "", 2, {0x2D, 0x6C, 0x68}},
        IdentCase{"OddLastDigit", "IDENT 0,1F8B0", "", 0, {0x1F, 0x8B, 0x00}},
        IdentCase{"BlankInside",
                  "IDENT 7,12 34",
                  "[ERROR] line 2: ARC.EXTERNAL IDENT definition: IDENT offset,id_bytes "
                  "(no hex at 10)\n",
                  7,
                  {0x12, 0x03, 0x40}},
        IdentCase{"NotHex",
                  "IDENT 1,GZ",
                  "[ERROR] line 2: ARC.EXTERNAL IDENT definition: IDENT offset,id_bytes "
                  "(no hex at 8)\n"
                  "[ERROR] line 2: ARC.EXTERNAL IDENT definition: IDENT offset,id_bytes "
                  "(no hex at 9)\n",
                  1,
                  {0x00}},
        IdentCase{"NoComma",
                  "IDENT 20",
                  "[ERROR] line 2: ARC.EXTERNAL IDENT definition: IDENT offset,id_bytes "
                  "(ALL CAPS!)\n",
                  0,
                  {}},
        IdentCase{"NegativeOffset", "IDENT -3,FF", "", -3, {0xFF}},
        IdentCase{"OffsetNoDigits", "IDENT x,FF", "", 0, {0xFF}},
        IdentCase{"NothingAfterComma", "IDENT 5,", "", 5, {}},
        IdentCase{"SecondLineReplaces", "IDENT 0,60EA\nIDENT 4,1A", "", 4, {0x1A}},
        IdentCase{"NoCommaKeepsEarlier",
                  "IDENT 0,60EA\nIDENT 4",
                  "[ERROR] line 3: ARC.EXTERNAL IDENT definition: IDENT offset,id_bytes "
                  "(ALL CAPS!)\n",
                  0,
                  {0x60, 0xEA}}),
    [](const ::testing::TestParamInfo<IdentCase>& info) { return info.param.name; });

TEST(ArcBlockTest, LongSignatureIsKeptWhole) {
  CtlLoad l = LoadCtl("ARC.EXTERNAL BIG\nIDENT 0," + std::string(240, 'A') + "\nEND ARC\n");
  EXPECT_TRUE(l.ok);
  // 240 hex digits make 120 bytes.
  EXPECT_EQ(l.config.external_defs[0].ident_bytes, Bytes(120, 0xAA));
}

struct ArcCase {
  const char* name;
  std::string text;
  bool ok;
  std::string printed;
  // May be null for cases where the result and the messages say enough.
  std::function<void(const Config&)> check;
};
void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }

class ArcBlockTest : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcBlockTest, Loads) {
  const ArcCase& c = GetParam();
  CtlLoad l = LoadCtl(c.text);
  EXPECT_EQ(l.ok, c.ok);
  EXPECT_EQ(l.printed, c.printed);
  // Calling an empty std::function would throw. The check also runs after a failed load, because
  // what was read around the error is still expected in the Config.
  if (c.check) c.check(l.config);
}

// Reduces the macro strings to their text, so that a list can be compared without spelling out the
// nodes.
std::vector<std::string> Texts(const std::vector<MacroString>& lines) {
  std::vector<std::string> out;
  for (const MacroString& ms : lines) out.push_back(ms.text);
  return out;
}

using TextList = std::vector<std::string>;

// A wrong command makes the load fail but does not stop it: the lines after it are still read.
// Which commands are allowed depends on the block, so EXTRACT is wrong in ARC.ZIP, IDENT in
// ARC.RAR and ADD in ARC.EXTERNAL. The column in a message counts from 0 and includes the indent,
// which is why the indented EXTRACT is reported at col 2. END with a wrong or missing second word
// is an error, yet it closes the block, as the LOG.LOGFILE line after it shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArcBlockTest,
    ::testing::Values(
        ArcCase{"RarFields",
                "ARC.RAR\n  NO_DESC \"No description, $(DATE)\"\n  NO_DESC \"second\"\n"
                "  EXTRACT \"unrar e $(ARC) $(DIZ)\"\n  ADD \"rar a $(ARC) $(DIZ)\"\nEND ARC\n",
                true, "",
                [](const Config& c) {
                  const ArcDef& d = c.rar_def;
                  // NO_DESC adds a line each time, while a second EXTRACT replaces the first.
                  EXPECT_EQ(Texts(d.no_desc), (TextList{"No description, $(DATE)", "second"}));
                  EXPECT_EQ(d.no_desc_first, "No description, $(DATE)");
                  // Ends the check before the optional is dereferenced.
                  ASSERT_TRUE(d.extract.has_value());
                  EXPECT_EQ(d.extract->text, "unrar e $(ARC) $(DIZ)");
                  // Each node gives the start and length of the plain text before a macro, then
                  // the macro. "unrar e " is 8 characters from 0; $(ARC) takes up 8 to 13, so the
                  // next plain text is the one blank at 14, followed by $(DIZ).
                  EXPECT_EQ(d.extract->nodes,
                            (std::vector<MacroNode>{{0, 8, kMacroArc}, {14, 1, kMacroDiz}}));
                  ASSERT_TRUE(d.add.has_value());
                  EXPECT_EQ(d.add->text, "rar a $(ARC) $(DIZ)");
                  EXPECT_EQ(d.name, "");
                  EXPECT_TRUE(d.ident_bytes.empty());
                }},
        ArcCase{"SecondCommandReplaces", "ARC.RAR\nEXTRACT \"one\"\nEXTRACT \"two\"\nEND ARC\n",
                true, "", [](const Config& c) { EXPECT_EQ(c.rar_def.extract->text, "two"); }},
        ArcCase{"LaterBlockRestartsNoDesc",
                "ARC.ZIP\nNO_DESC \"a\"\nNO_DESC \"b\"\nADD \"zip $(ARC)\"\nEND ARC\n"
                "ARC.ZIP\nNO_DESC \"c\"\nEND ARC\n",
                true, "",
                [](const Config& c) {
                  // The first NO_DESC of a later block drops the lines of the earlier block.
                  EXPECT_EQ(Texts(c.zip_def.no_desc), TextList{"c"});
                  EXPECT_EQ(c.zip_def.no_desc_first, "c");
                  EXPECT_EQ(c.zip_def.add->text, "zip $(ARC)");  // not set again, kept
                }},
        ArcCase{"LaterBlockWithoutNoDescKeepsThem",
                "ARC.ZIP\nNO_DESC \"a\"\nEND ARC\nARC.ZIP\nADD \"z\"\nEND ARC\n", true, "",
                [](const Config& c) {
                  // The block's opening line alone clears nothing; without a new NO_DESC the old
                  // lines stay.
                  EXPECT_EQ(Texts(c.zip_def.no_desc), TextList{"a"});
                  EXPECT_EQ(c.zip_def.no_desc_first, "a");
                }},
        ArcCase{"NoDescBadMacroOnlyPrints", "ARC.ZIP\nNO_DESC \"$(NAME)\"\nEND ARC\n", true,
                ":error, wrong $(NAME) macro in line 2,col 0\n",
                [](const Config& c) { EXPECT_EQ(c.zip_def.no_desc_first, "$(NAME)"); }},
        ArcCase{"ExtractInZipIsWrong", "ARC.ZIP\n  EXTRACT \"unzip\"\nEND ARC\n", false,
                "[ERROR] Wrong token \"EXTRACT\" in line 2,col 2\n",
                [](const Config& c) { EXPECT_FALSE(c.zip_def.extract.has_value()); }},
        ArcCase{"IdentInRarIsWrong", "ARC.RAR\nIDENT 0,52\nEND ARC\n", false,
                "[ERROR] Wrong token \"IDENT\" in line 2,col 0\n", nullptr},
        ArcCase{"AddInExternalIsWrong", "ARC.EXTERNAL ARJ\nADD \"arj a\"\nEND ARC\n", false,
                "[ERROR] Wrong token \"ADD\" in line 2,col 0\n",
                [](const Config& c) { EXPECT_EQ(c.external_defs.size(), 1u); }},
        ArcCase{"EndAlone", "ARC.RAR\nEND\nLOG.LOGFILE \"x.log\"\n", false,
                "[ERROR] END ARC expected in line 2 d\n",
                [](const Config& c) { EXPECT_EQ(c.log_file, "x.log"); }},
        ArcCase{"EndWrongWord", "ARC.ZIP\nEND ZIP\n", false,
                "[ERROR] END ARC expected in line 2 d\n", nullptr},
        ArcCase{"EndLowerCase", "arc.zip\nend arc\n", true, "", nullptr},
        ArcCase{"RarSentinel", "ARC.RAR\nD_U_M_M_Y\nEND ARC\n", false,
                "[ERROR] No handler for token 4 (D_U_M_M_Y), line 2\n", nullptr},
        ArcCase{"ZipSentinel", "ARC.ZIP\nD_U_M_M_Y\nEND ARC\n", false,
                "[ERROR] No handler for token 3 (D_U_M_M_Y), line 2\n", nullptr},
        ArcCase{"ExternalSentinel", "ARC.EXTERNAL LHA\nD_U_M_M_Y\nEND ARC\n", false,
                "[ERROR] No handler for token 4 (D_U_M_M_Y), line 2\n", nullptr},
        ArcCase{"EndOfFileEndsTheBlock", "ARC.EXTERNAL LHA\nEXTRACT \"lha e $(ARC)\"\n", true, "",
                [](const Config& c) {
                  // A missing END ARC at the end of the file is no error, and the definition is
                  // kept.
                  ASSERT_EQ(c.external_defs.size(), 1u);
                  EXPECT_EQ(c.external_defs[0].extract->text, "lha e $(ARC)");
                }},
        ArcCase{"ExternalsInOrder",
                "ARC.EXTERNAL ARJ\nIDENT 0,60EA\nEND ARC\nARC.EXTERNAL LHA extra\n"
                "IDENT 2,2D6C68\nBOGUS\nEND ARC\n",
                false, "[ERROR] Wrong token \"BOGUS\" in line 6,col 0\n",
                [](const Config& c) {
                  ASSERT_EQ(c.external_defs.size(), 2u);  // counted despite the error
                  EXPECT_EQ(c.external_defs[0].name, "ARJ");
                  // Only the first word after ARC.EXTERNAL is the name; "extra" is ignored without
                  // a message.
                  EXPECT_EQ(c.external_defs[1].name, "LHA");
                  // The IDENT line ahead of the wrong token keeps its effect.
                  EXPECT_EQ(c.external_defs[1].ident_offset, 2);
                }}),
    [](const ::testing::TestParamInfo<ArcCase>& info) { return info.param.name; });

}  // namespace

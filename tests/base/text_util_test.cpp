/*
 * Pins down the exact results of the string helpers: the wildcard matchers strcmpx and xcmp, the
 * searches sstr and spos, FormatThousands and StrUpper. Both matchers share the MatchCase table
 * row, yet they differ on purpose in the tables: strcmpx works on components separated by dots,
 * xcmp on the whole text. Many rows fix surprising answers, so a change to a matcher should be
 * checked against both tables.
 */
#include "base/text_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MatchCase {
  // Becomes part of the test's name, so it must be letters, digits or underscores and unique
  // within its table.
  const char* name;
  std::string pattern;
  std::string text;
  bool match;
};

class StrcmpxTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(StrcmpxTest, Matches) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(strcmpx(c.pattern, c.text), c.match) << c.pattern << " vs " << c.text;
}

// A last pattern component ending in a star also takes the components that follow, so "F*" matches
// "FILE.ZIP", while plain "FILE" does not. "*.*" needs a dot in the name, and "FILE" still matches
// "FILE." because the component after the dot is empty. An empty name fails even against "*".
INSTANTIATE_TEST_SUITE_P(
    Cases, StrcmpxTest,
    ::testing::Values(
        MatchCase{"StarZipFileZip", "*.ZIP", "FILE.ZIP", true},
        MatchCase{"StarZipLowerCase", "*.ZIP", "a.zip", true},
        MatchCase{"StarZipOtherExt", "*.ZIP", "FILE.ARJ", false},
        MatchCase{"StarDotStarNoDot", "*.*", "README", false},
        MatchCase{"StarDotStarWithDot", "*.*", "READ.ME", true},
        MatchCase{"StarAnyComponents", "*", "A.B.C", true},
        MatchCase{"StarDotStarMoreComponents", "*.*", "A.B.C", true},
        MatchCase{"PlainNoExtension", "FILE", "FILE.ZIP", false},
        MatchCase{"PrefixStar", "F*", "FILE.ZIP", true},
        MatchCase{"AbcStarFurther", "ABC*", "ABCD.E.F", true},
        MatchCase{"ExactIgnoringCase", "file_id.diz", "FILE_ID.DIZ", true},
        MatchCase{"QuestionMarks", "FILE?.Z??", "FILE1.ZIP", true},
        MatchCase{"QuestionNeedsChar", "FILE?.ZIP", "FILE.ZIP", false},
        MatchCase{"EmptyBoth", "", "", true}, MatchCase{"EmptyPattern", "", "A", false},
        MatchCase{"EmptyName", "*", "", false}, MatchCase{"PatternLonger", "A.B", "A", false},
        MatchCase{"TrailingDotName", "FILE", "FILE.", true},
        MatchCase{"FirstLetterIgnoringCase", "files.*", "FILES.BBS", true},
        MatchCase{"FirstLetterDiffers", "FILES.*", "GAME.ZIP", false},
        MatchCase{"LetterAgainstDotName", "A*", ".A", false}),
    [](const auto& info) { return std::string(info.param.name); });

class XcmpTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(XcmpTest, Matches) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(xcmp(c.pattern, c.text), c.match) << c.pattern << " vs " << c.text;
}

// The run of characters after a star is tied to its first occurrence, with no second try: "*A"
// finds the A at the start of "ABA", the pattern is then used up with "BA" left over, and the
// match fails. One trailing star may match nothing, but "A**" against "A" fails. Unlike strcmpx,
// "*" matches an empty text here.
INSTANTIATE_TEST_SUITE_P(
    Cases, XcmpTest,
    ::testing::Values(
        MatchCase{"RunRightAtStar", "A*B", "AB", true},
        MatchCase{"RunInMiddle", "A*B", "AXXB", true},
        MatchCase{"FirstOccurrenceOnly", "*A", "ABA", false},
        MatchCase{"RunAtEnd", "*A", "BA", true}, MatchCase{"QuestionNeedsChar", "A?", "A", false},
        MatchCase{"TrailingStarEmpty", "A*", "A", true},
        MatchCase{"DoubleStarAfterEnd", "A**", "A", false},
        MatchCase{"StarQuestionAny", "*?X", "Q", true},
        MatchCase{"StarQuestionEmpty", "*?X", "", false},
        MatchCase{"StarsCollapse", "**B", "AB", true},
        MatchCase{"RunIgnoresCase", "*zip", "XZIP", true},
        MatchCase{"PatternUsedUp", "AB", "ABC", false},
        MatchCase{"LiteralMismatch", "AC", "AB", false}, MatchCase{"TwoRuns", "*B*D", "ABCD", true},
        MatchCase{"TwoRunsMissingSecond", "*B*D", "ABC", false},
        MatchCase{"EmptyBoth", "", "", true}, MatchCase{"StarOnEmpty", "*", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Strcmpx, OverLongComponentsAreCut) {
  const std::string long_name = std::string(30, 'N') + ".TXT";
  // The converter's copy holds 19 characters of each component.
  EXPECT_TRUE(strcmpx(std::string(19, 'N') + ".TXT", long_name, kConverterComponentMax));
  // Without the third argument the limit is larger, so 19 characters no longer equal 30.
  EXPECT_FALSE(strcmpx(std::string(19, 'N') + ".TXT", long_name));
  EXPECT_TRUE(strcmpx(std::string(30, 'N') + ".TXT", long_name));
  const std::string huge(300, 'H');
  EXPECT_TRUE(strcmpx(std::string(255, 'H'), huge));
  // The default limit is 255 characters, so the 300 H and the X after them are cut down to the
  // same 255 H, and the extension is still compared.
  EXPECT_TRUE(strcmpx(std::string(255, 'H') + ".A", huge + "X.A"));
}

TEST(Xcmp, LongRunAfterStarIsMatchedInTwoSteps) {
  // The first 39 characters are searched for; the rest must follow at once.
  const std::string run = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij";  // 46
  EXPECT_TRUE(xcmp("*" + run, "xx" + run));
  // The first 39 characters are found at index 2, but "!" stands where the 40th, "d", must follow.
  // The complete run later in the text is not tried.
  EXPECT_FALSE(xcmp("*" + run, "xx" + run.substr(0, 39) + "!" + run));
}

// Positions count from 0 here, so a match at the start gives 0 and a miss has to be nullopt.
TEST(Sstr, FindsIgnoringCase) {
  EXPECT_EQ(sstr("FILE_ID.DIZ", "id.d"), 5u);
  EXPECT_EQ(sstr("abc", "ABC"), 0u);
  EXPECT_EQ(sstr("abc", "abcd"), std::nullopt);
  EXPECT_EQ(sstr("", "a"), std::nullopt);
}

// Positions count from 1, which leaves 0 for a miss. An empty search string is found at 1, except
// in an empty text, where the answer is 0.
TEST(Spos, OneBasedExactBytes) {
  EXPECT_EQ(spos("ABCABC", "CA"), 3u);
  EXPECT_EQ(spos("abc", "B"), 0u);
  EXPECT_EQ(spos("abc", "c"), 3u);
  EXPECT_EQ(spos("abc", ""), 1u);
  EXPECT_EQ(spos("", ""), 0u);
  EXPECT_EQ(spos("", "a"), 0u);
}

struct ThousandsCase {
  const char* name;
  // Must be at least one more than the text's length: "1,234" has 5 characters and needs 6. The
  // largest value takes 13 characters, so a size of 13 gives an empty result.
  size_t size;
  uint32_t value;
  const char* text;
};

class FormatThousandsTest : public ::testing::TestWithParam<ThousandsCase> {};

TEST_P(FormatThousandsTest, Formats) {
  const ThousandsCase& c = GetParam();
  // Old content shows that the string is replaced, and that it is emptied when the number does not
  // fit.
  std::string out = "junk";
  EXPECT_EQ(FormatThousands(out, c.size, c.value), std::string(c.text).size());
  EXPECT_EQ(out, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatThousandsTest,
    ::testing::Values(ThousandsCase{"FitsExactly", 6, 1234, "1,234"},
                      ThousandsCase{"OneTooSmall", 5, 1234, ""},
                      ThousandsCase{"NoSeparator", 4, 123, "123"}, ThousandsCase{"Zero", 2, 0, "0"},
                      ThousandsCase{"SizeOne", 1, 0, ""}, ThousandsCase{"SizeZero", 0, 5, ""},
                      ThousandsCase{"Million", 1024, 1000000, "1,000,000"},
                      ThousandsCase{"Max", 1024, 4294967295u, "4,294,967,295"},
                      ThousandsCase{"MaxNoRoom", 13, 4294967295u, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrUpper, OnlyAsciiLetters) {
  // The bytes above 0x7F and "{", the code right after "z", guard the ends of the range that is
  // converted.
  std::string text = "file_id.diz \x81\xE9 z{";
  StrUpper(text);
  EXPECT_EQ(text, "FILE_ID.DIZ \x81\xE9 Z{");
}

}  // namespace

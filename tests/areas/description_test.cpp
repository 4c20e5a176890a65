/*
 * Checks the functions that turn a description file into stored lines and reshape them:
 * ReadDescFile, CheckDescription, ReplaceAndStrip, Rewrap and ManipulateDescription, which joins
 * the last three. Most tests are tables of input and expected lines, with the row name put in the
 * failure message by SCOPED_TRACE. Replacing, wrapping and reading are also run on random input
 * from fixed seeds, where the result is compared with a plain model of the rule or with properties
 * that must hold for any input. Several tests follow the memory tally too.
 */
#include "areas/description.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace {

using Texts = std::vector<std::string>;

Texts TextsOf(const DescLines& lines) {
  Texts texts;
  for (const DescLine& line : lines) texts.push_back(line.text);
  return texts;
}

DescLines LinesOf(const Texts& texts) {
  DescLines lines;
  for (const std::string& t : texts) lines.push_back(DescLine{t});
  return lines;
}

// Counts characters only, which is the share of the tally that belongs to the text; an empty line
// adds nothing.
uint32_t TextBytes(const Texts& texts) {
  uint32_t n = 0;
  for (const std::string& t : texts) n += static_cast<uint32_t>(t.size());
  return n;
}

// --- ReadDescFile ---

TEST(ReadDescFileTest, LinesOfTheFile) {
  // Some contents need care when edited. The row with a NUL byte gives its length, 14, because a
  // plain literal would end at the NUL. The SAUCE row pads 7 characters with 121 blanks to the 128
  // bytes of a full record. Tabs run to the next multiple of 8, so "a", tab, "b" has seven blanks
  // in between.
  struct Row {
    const char* name;
    std::string content;
    Texts want;
    int trimmed = 0;  // empty lines taken off the end: 8 bytes each off the tally
  } rows[] = {
      {"killed line in other case and empty lines at the end",
       "Great tool\r\nvisit our BBS\r\n\r\n\r\n",
       {"Great tool"},
       2},
      {"bare LF", "one\ntwo\n", {"one", "two"}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"last line without line end", "one\r\ntwo", {"one", "two"}},
      {"empty lines inside stay", "a\r\n\r\n   \r\nb\r\n", {"a", "", "", "b"}},
      {"leading empty lines stay", "\r\n\r\na\r\n", {"", "", "a"}},
      {"tabs expanded, trailing blanks and tabs dropped",
       "a\tb  \t\r\n\tc\r\n",
       {"a       b", "        c"}},
      {"a kill text must match the whole line", "Visit our BBS today\r\n", {"Visit our BBS today"}},
      {"killed lines inside are dropped", "a\r\nVISIT OUR BBS\r\nb\r\n", {"a", "b"}},
      {"text after a NUL byte is dropped", std::string("abc\0def\r\nghi\r\n", 14), {"abc", "ghi"}},
      {"a line of 1500 characters comes in pieces of 1023",
       std::string(1500, 'x') + "\r\n",
       {std::string(1023, 'x'), std::string(477, 'x')}},
      {"only killed and empty lines", "visit our bbs\r\n\r\n", {}, 1},
      {"nothing after a Ctrl-Z",
       "one\r\ntwo\r\n\x1A"
       "SAUCE00\r\n",
       {"one", "two"}},
      {"a SAUCE record without Ctrl-Z",
       "one\r\n" + std::string("SAUCE00").append(121, ' '),
       {"one"}},
      {"UTF-8 in CP437, line ends kept",
       "\u2554\u2550\u2557\r\n\u2551\u00E9\u2551\r\n",
       {"\xC9\xCD\xBB", "\xBA\x82\xBA"}},
      {"empty file", "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform platform;
    platform.AddFile("C:\\TMP\\FILE_ID.DIZ", row.content);
    Config config;
    // The matching text is the second entry, so a search that stops after the first one fails the
    // rows with killed lines.
    config.desc_kill = {"nothing here", "Visit our BBS"};
    MemoryTally tally;
    DescLines lines = ReadDescFile("C:\\TMP\\FILE_ID.DIZ", config, platform, tally);
    EXPECT_EQ(TextsOf(lines), row.want);
    // The subtraction is unsigned and may wrap: the first row has 10 characters and two trimmed
    // lines, so the expected value is 10 - 16 modulo 2^32.
    EXPECT_EQ(tally.get(), TextBytes(row.want) - 8u * static_cast<uint32_t>(row.trimmed));
    // The file is deleted once it has been read, even when it gave no lines.
    EXPECT_FALSE(platform.HasFile("C:\\TMP\\FILE_ID.DIZ"));
  }
}

TEST(ReadDescFileTest, FileThatDoesNotOpenGivesNoLinesAndStays) {
  FakePlatform platform;
  Config config;
  MemoryTally tally;
  EXPECT_TRUE(ReadDescFile("C:\\TMP\\NONE.DIZ", config, platform, tally).empty());
  platform.AddFile("C:\\TMP\\LOCKED.DIZ", "text\r\n");
  // The file exists but cannot be opened, which must not lead to its deletion: its text has not
  // been read yet.
  platform.FailOpenRead("C:\\TMP\\LOCKED.DIZ");
  EXPECT_TRUE(ReadDescFile("C:\\TMP\\LOCKED.DIZ", config, platform, tally).empty());
  EXPECT_TRUE(platform.HasFile("C:\\TMP\\LOCKED.DIZ"));
  EXPECT_EQ(tally.get(), 0u);
}

TEST(ReadDescFileTest, BinaryJunkGivesBoundedLines) {
  // The fixed seed gives the same junk on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // The length grows from 5000 to 23563 bytes, so the line ends and the end of the file fall at
    // different places in each round.
    std::string junk(5000 + round * 977, '\0');
    for (char& c : junk) c = static_cast<char>(random() & 0xFF);
    // Long runs without a line end too.
    if (round % 2 == 0) {
      for (char& c : junk) {
        if (c == '\n') c = 'x';
      }
    }
    FakePlatform platform;
    platform.AddFile("junk.bin", junk);
    Config config;
    config.desc_kill = {""};  // an empty kill text drops empty lines
    MemoryTally tally;
    DescLines lines = ReadDescFile("junk.bin", config, platform, tally);
    for (const DescLine& line : lines) {
      EXPECT_LE(line.text.size(), kDescLineMax);
      EXPECT_EQ(line.text.find('\0'), std::string::npos);
      // Holds only because of the empty kill text above; with other settings, empty lines inside
      // the text are kept.
      EXPECT_FALSE(line.text.empty());
    }
    EXPECT_FALSE(platform.HasFile("junk.bin"));
  }
}

// --- CheckDescription ---

TEST(CheckDescriptionTest, Modes) {
  // The rows for A sit on both sides of each limit: accepted are 31 to 175 and 224 to 240. A
  // single character outside these ranges rejects the description.
  struct Row {
    const char* name;
    uint8_t mode;
    std::string text;
    bool want;
  } rows[] = {
      {"no letters: always", 0, "\xB3 box \x01", true},
      {"N: never", kCheckNever, "plain text", false},
      {"N wins over A", kCheckNever | kCheckAccepted, "plain text", false},
      {"A: plain text", kCheckAccepted, "plain text ~", true},
      {"A: 31 is in", kCheckAccepted, "a\x1F", true},
      {"A: 30 is out", kCheckAccepted, "a\x1E", false},
      {"A: a tab is out", kCheckAccepted, "a\tb", false},
      {"A: 127 and 128 are in", kCheckAccepted, "\x7F\x80", true},
      {"A: 175 is in", kCheckAccepted, "\xAF", true},
      {"A: 176 is out", kCheckAccepted, "\xB0", false},
      {"A: 0xB3 box bar is out", kCheckAccepted, "Tool \xB3 v1", false},
      {"A: 223 is out", kCheckAccepted, "\xDF", false},
      {"A: 224 is in", kCheckAccepted, "\xE0", true},
      {"A: 240 is in", kCheckAccepted, "\xF0", true},
      {"A: 241 is out", kCheckAccepted, "\xF1", false},
      {"A: 255 is out", kCheckAccepted, "\xFF", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The tested text is the second line, so a check that looks at the first line alone would fail
    // the rows that expect a rejection.
    EXPECT_EQ(CheckDescription(LinesOf({"first line", row.text}), row.mode), row.want);
  }
  // With no lines there is no character to reject, so the answer is true.
  EXPECT_TRUE(CheckDescription(DescLines{}, kCheckAccepted));
}

// --- ReplaceAndStrip ---

struct ReplaceRow {
  const char* name;
  // Search text first, then its replacement. The order of the pairs counts, since they are applied
  // one after the other at each position.
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string line;
  std::string want;
};

TEST(ReplaceAndStripTest, Replacing) {
  // A replacement overwrites exactly the length of the search text, so the line never changes its
  // length. "Win95" takes the 10 places of "Windows 95" with five blanks behind it, and "MS-DOS"
  // is cut to "MS-" in the 3 places of "DOS".
  ReplaceRow rows[] = {
      {"shorter replacement padded with blanks",
       {{"Windows 95", "Win95"}},
       "For Windows 95 only",
       "For Win95      only"},
      {"longer replacement cut", {{"DOS", "MS-DOS"}}, "DOS tool", "MS- tool"},
      {"every occurrence", {{"DOS", "OS/2"}}, "DOS and DOS", "OS/ and OS/"},
      {"no replacement: blanks", {{"BAD", ""}}, "a BAD word", "a     word"},
      {"empty search text changes nothing", {{"", "xyz"}}, "abc", "abc"},
      {"exact bytes, case counts", {{"dos", "XXX"}}, "DOS dos", "DOS XXX"},
      {"a later pair sees what an earlier one wrote", {{"a", "b"}, {"b", "c"}}, "a", "c"},
      // At position 0 the second pair makes "bc"; the first pair searches
      // from position 1 on and no longer finds it.
      {"an occurrence behind the position is not searched", {{"bc", "XX"}, {"a", "b"}}, "ac", "bc"},
      {"occurrence at the end of the line", {{"end", "END"}}, "the end", "the END"},
      {"search text longer than the line", {{"longer text", "x"}}, "short", "short"},
      {"empty line", {{"a", "b"}}, "", ""},
  };
  for (const ReplaceRow& row : rows) {
    SCOPED_TRACE(row.name);
    WrapDef wrap;
    wrap.replace = row.pairs;
    std::string line = row.line;
    ReplaceAndStrip(line, wrap);
    EXPECT_EQ(line, row.want);
  }
}

// The rule as stated: for each position, for each pair, overwrite the first
// occurrence at or after the position.
std::string ReplaceByTheRule(std::string line,
                             const std::vector<std::pair<std::string, std::string>>& pairs) {
  // The line keeps its length, so the bound stays right while the text changes. In "DOS and DOS"
  // position 0 rewrites the first occurrence and position 1 already finds the second, at 8.
  for (size_t i = 0; i < line.size(); ++i) {
    // The pairs are the inner loop: a later pair sees at once what an earlier one wrote at the
    // same position. Swapping the loops would give other results, as in the "ac" row above.
    for (const auto& [from, to] : pairs) {
      if (from.empty()) continue;
      size_t at = line.find(from, i);
      if (at == std::string::npos) continue;
      // The first k characters come from the replacement, and the rest of the search text is
      // blanked.
      size_t k = std::min(from.size(), to.size());
      for (size_t c = 0; c < from.size(); ++c) line[at + c] = c < k ? to[c] : ' ';
    }
  }
  return line;
}

TEST(ReplaceAndStripTest, ReplacingAgreesWithTheRuleOnRandomLines) {
  std::mt19937 random(11);
  // Words of 0 to max characters from an alphabet of only four, so that matches, overlaps and
  // pairs that feed each other are frequent. Empty search texts and replacements occur as well.
  auto word = [&](size_t max) {
    std::string w(random() % (max + 1), ' ');
    for (char& c : w) c = "abc "[random() % 4];
    return w;
  };
  for (int round = 0; round < 3000; ++round) {
    WrapDef wrap;
    size_t pairs = 1 + random() % 4;
    for (size_t p = 0; p < pairs; ++p) wrap.replace.emplace_back(word(3), word(4));
    std::string line = word(24);
    // Has to be worked out before the call below, which changes the line in place.
    std::string want = ReplaceByTheRule(line, wrap.replace);
    ReplaceAndStrip(line, wrap);
    ASSERT_EQ(line, want) << "round " << round;
  }
}

struct StripRow {
  const char* name;
  uint8_t mode;
  // Characters that are kept although the mode would blank them.
  std::string leave;
  std::string line;
  std::string want;
};

TEST(ReplaceAndStripTest, Stripping) {
  StripRow rows[] = {
      {"I: 31 to 127 kept", kStripI, "", "\x1F a~\x7F", "\x1F a~\x7F"},
      {"I: control characters blanked", kStripI, "", "a\x1E\x01\tb", "a   b"},
      {"I: 128 to 255 blanked", kStripI, "", "\x80\x82\xAF\xB3\xE0\xF1\xFF", "       "},
      {"I with LEAVE", kStripI, "\xB3\x01", "\x01\xB3\xB4", "\x01\xB3 "},
      {"I and C: accents and Greek kept", kStripI | kStripC, "", "\x80\xAF\xE0\xF1",
       "\x80\xAF\xE0\xF1"},
      {"I and C: box drawing and 242 up blanked", kStripI | kStripC, "", "\xB0\xDF\xF2\xFF",
       "    "},
      {"I and C with LEAVE", kStripI | kStripC, "\xC4", "\xC4\xC5", "\xC4 "},
      {"C without I: nothing", kStripC, "", "\x01\xB3\xFF", "\x01\xB3\xFF"},
      {"A alone: nothing", kStripA, "", "\x01\xB3\xFF", "\x01\xB3\xFF"},
  };
  for (const StripRow& row : rows) {
    SCOPED_TRACE(row.name);
    WrapDef wrap;
    wrap.strip_mode = row.mode;
    wrap.leave = row.leave;
    std::string line = row.line;
    ReplaceAndStrip(line, wrap);
    EXPECT_EQ(line, row.want);
  }
}

TEST(ReplaceAndStripTest, StrippingFollowsReplacing) {
  WrapDef wrap;
  // Replacing gives the byte B8 and two blanks; stripping then blanks that byte too, which with
  // the blank before 1998 makes four. In the other order the byte would survive.
  wrap.replace = {{"(c)", "\xB8"}};
  wrap.strip_mode = kStripI;
  std::string line = "(c) 1998";
  ReplaceAndStrip(line, wrap);
  EXPECT_EQ(line, "    1998");
}

// --- Rewrap ---

TEST(RewrapTest, Widths) {
  // A line must stay shorter than the width, so "abc def" with 7 characters is split at 7 and kept
  // at 8. A word that reaches the width gets a line of its own, and when it is the last word an
  // empty line follows. With width 1 every word is such a word, hence "a", "b" and "". Input
  // without words gives one empty line, not none.
  struct Row {
    const char* name;
    Texts lines;
    uint16_t width;
    Texts want;
  } rows[] = {
      {"two lines joined and split at 20",
       {"A fine utility for", "   the   board"},
       20,
       {"A fine utility for", "the board"}},
      {"word longer than the width", {"abcdefghijklmno xyz"}, 10, {"abcdefghijklmno", "xyz"}},
      {"long word inside", {"ab abcdefghijklmno cd"}, 10, {"ab", "abcdefghijklmno", "cd"}},
      {"long word at the end leaves an empty last line",
       {"abcdefghijklmno"},
       10,
       {"abcdefghijklmno", ""}},
      {"a line of width characters does not fit", {"abc def"}, 7, {"abc", "def"}},
      {"one less fits", {"abc def"}, 8, {"abc def"}},
      {"only blanks", {"    ", "   "}, 20, {""}},
      {"no lines", {}, 20, {""}},
      {"empty lines add nothing", {"one", "", "", "two"}, 80, {"one two"}},
      {"whitespace runs of every kind become one blank",
       {"a\t\tb\x0B\x0C c\r  d"},
       80,
       {"a b c d"}},
      {"a trailing blank stays at the end of the text", {"foo  "}, 80, {"foo "}},
      {"a trailing blank is the blank between lines", {"foo ", "bar"}, 80, {"foo bar"}},
      {"trailing blank that does not fit", {"foo bar "}, 8, {"foo bar", ""}},
      {"width 1: one word a line", {"a b"}, 1, {"a", "b", ""}},
      {"leading whitespace of every line dropped", {"  one", "\ttwo"}, 80, {"one two"}},
      {"several lines out of one",
       {"the quick brown fox jumps over the lazy dog"},
       16,
       {"the quick brown", "fox jumps over", "the lazy dog"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryTally tally;
    DescLines out = Rewrap(LinesOf(row.lines), row.width, tally);
    EXPECT_EQ(TextsOf(out), row.want);
    // The tally starts at zero and the input lines were never added to it, so this checks that
    // exactly the new text is counted.
    EXPECT_EQ(tally.get(), TextBytes(row.want));
  }
}

TEST(RewrapTest, LinesAreShorterThanTheWidthUnlessOneLongWord) {
  std::mt19937 random(3);
  for (int round = 0; round < 500; ++round) {
    Texts input;
    std::string words_in;
    for (int l = 0, n = static_cast<int>(random() % 5); l < n; ++l) {
      std::string line;
      for (int w = 0, m = static_cast<int>(random() % 8); w < m; ++w) {
        // Up to two blanks before the first word and one or two between words. No blank follows
        // the last word, so no output line ends in one and the comparison of the words below stays
        // exact.
        line += std::string(w == 0 ? random() % 3 : 1 + random() % 2, ' ');
        // Words have 1 to 14 letters and widths go from 1 to 30, so words longer than the width
        // come up regularly.
        std::string word(1 + random() % 14, static_cast<char>('a' + random() % 26));
        line += word;
        words_in += word + " ";
      }
      input.push_back(line);
    }
    uint16_t width = static_cast<uint16_t>(1 + random() % 30);
    MemoryTally tally;
    Texts out = TextsOf(Rewrap(LinesOf(input), width, tally));
    std::string words_out;
    for (const std::string& line : out) {
      // A line may reach the width only when it is a single word, which cannot be split.
      if (line.size() >= width) {
        EXPECT_EQ(line.find(' '), std::string::npos) << line;
      }
      // The empty last line after a long word is skipped, as it would add a blank that words_in
      // does not have.
      if (!line.empty()) words_out += line + " ";
    }
    EXPECT_EQ(words_out, words_in) << "round " << round;  // nothing lost, order kept
  }
}

// --- ManipulateDescription ---

WrapDef Wrap(uint8_t check, uint8_t strip, std::vector<std::pair<std::string, std::string>> replace,
             uint16_t wrap_len) {
  // A wrap_len of 0 leaves the lines as they are; leave is not set here and keeps its default.
  WrapDef wrap;
  wrap.check_mode = check;
  wrap.strip_mode = strip;
  wrap.replace = std::move(replace);
  wrap.wrap_len = wrap_len;
  return wrap;
}

TEST(ManipulateDescriptionTest, Steps) {
  // The check comes first and looks at the original text; a rejected description skips all the
  // other steps. In the first row, replacing and stripping leave runs of blanks that the wrapping
  // then reduces to one: "For Win95 only nice" has 19 characters and fits 20, and "tool" moves on.
  // In the row with "a plain description" the last word has 11 characters against a width of 10,
  // so an empty line ends the result.
  struct Row {
    const char* name;
    WrapDef wrap;
    Texts lines;
    Texts want;
  } rows[] = {
      {"replace, strip and wrap",
       Wrap(0, kStripI, {{"Windows 95", "Win95"}}, 20),
       {"For Windows 95 only", "nice \x01tool"},
       {"For Win95 only nice", "tool"}},
      {"without WRAP_LEN the lines stay lines",
       Wrap(0, 0, {{"Windows 95", "Win95"}}, 0),
       {"For Windows 95 only", "", "x"},
       {"For Win95      only", "", "x"}},
      {"CHECK A keeps a drawing whole, even with WRAP_LEN",
       Wrap(kCheckAccepted, kStripI, {{"a", "b"}}, 10),
       {"\xDA\xC4\xBF a long line", "\xB3 a \xB3"},
       {"\xDA\xC4\xBF a long line", "\xB3 a \xB3"}},
      {"CHECK A lets plain text through",
       Wrap(kCheckAccepted, 0, {}, 10),
       {"a plain description"},
       {"a plain", "description", ""}},
      {"CHECK N changes nothing",
       Wrap(kCheckNever, kStripI, {{"a", "b"}}, 5),
       {"a \x01 long line"},
       {"a \x01 long line"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryTally tally;
    DescLines lines = LinesOf(row.lines);
    ManipulateDescription(lines, row.wrap, tally);
    EXPECT_EQ(TextsOf(lines), row.want);
  }
}

}  // namespace

namespace {

// The joined text may be longer than 61439 characters: nothing is cut.
TEST(RewrapTest, TextLongerThanTheOldBufferIsKeptWhole) {
  // Each line has 99 + 1 + 900 = 1000 characters, which just fits the width of 1001, while the
  // next word does not. The 100 lines therefore come back unchanged, although the joined text has
  // 100099 characters.
  Texts input(100, std::string(99, 'w') + " " + std::string(900, 'v'));
  MemoryTally tally;
  Texts out = TextsOf(Rewrap(LinesOf(input), 1001, tally));
  ASSERT_EQ(out.size(), 100u);
  EXPECT_EQ(out.front(), input.front());
  EXPECT_EQ(out.back(), input.back());
}

}  // namespace

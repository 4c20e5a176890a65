/*
 * Checks how an uploaded description becomes CP437 text: UploadTextBody cuts off what follows the
 * visible text, Utf8ToCp437 converts what is valid UTF-8, and UploadTextToCp437 does both in that
 * order. Sauce and Comments build the trailers that the tests append. The last tests run the whole
 * path on real description files and are skipped when the fixtures are not there.
 */
#include "base/upload_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/cp437.h"

namespace {

namespace fs = std::filesystem;

// A SAUCE record of 128 bytes announcing COMMENTS comment lines.
std::string Sauce(unsigned char comments) {
  std::string record = "SAUCE00" + std::string("Title", 5);
  record.resize(128, ' ');
  // Byte 104 of the record holds the count as a raw byte, not as a digit: Sauce(2) stores the
  // value 2.
  record[104] = static_cast<char>(comments);
  return record;
}

std::string Comments(int lines) {
  std::string block = "COMNT";
  // Each comment line is 64 bytes with no line end, so Comments(2) is 5 + 2 * 64 = 133 bytes long.
  // The body finds the block by this size, going back from the record.
  for (int i = 0; i < lines; ++i) block += std::string(64, static_cast<char>('a' + i));
  return block;
}

TEST(UploadTextBody, EndsAtCtrlZAndBeforeSauce) {
  // Some literals are split after \x1A because a hex escape takes in every hex digit that follows,
  // and "padding" or "b" would start with one or be easy to misread.
  struct Row {
    const char* name;
    std::string text;
    std::string body;
  } rows[] = {
      {"no end mark", "line\r\n", "line\r\n"},
      {"Ctrl-Z ends the text",
       "line\r\n\x1A"
       "padding\r\n",
       "line\r\n"},
      {"the first Ctrl-Z counts",
       "a\x1A"
       "b\x1A",
       "a"},
      {"Ctrl-Z, SAUCE", "art\r\n\x1A" + Sauce(0), "art\r\n"},
      {"Ctrl-Z, comments, SAUCE", "art\r\n\x1A" + Comments(2) + Sauce(2), "art\r\n"},
      {"SAUCE without Ctrl-Z", "art\r\n" + Sauce(0), "art\r\n"},
      {"comments and SAUCE without Ctrl-Z", "art\r\n" + Comments(1) + Sauce(1), "art\r\n"},
      // The count says two lines; the block holds one, so only the record goes.
      {"comment count that does not match", "art\r\n" + Comments(1) + Sauce(2),
       "art\r\n" + Comments(1)},
      {"SAUCE that is not at the end stays", "SAUCE00 is a word\r\n", "SAUCE00 is a word\r\n"},
      {"only a SAUCE record", Sauce(0), ""},
      {"record one byte short", Sauce(0).substr(1), Sauce(0).substr(1)},
      {"empty", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(UploadTextBody(row.text), row.body);
  }
}

// The decision is made for the text as a whole: a single invalid sequence, be it a stray byte, a
// cut or overlong form, a surrogate or a value beyond U+10FFFF, leaves all bytes as they were,
// even the valid box characters. In valid text a character without a CP437 counterpart becomes one
// question mark, however many bytes it had; the four-byte emoji gives a single "?".
TEST(Utf8ToCp437, Conversion) {
  struct Row {
    const char* name;
    std::string text;
    std::string cp437;
  } rows[] = {
      {"box drawing, blocks and shades", "\u250C\u2500\u2510\u2588\u2591\u2592\u2593",
       "\xDA\xC4\xBF\xDB\xB0\xB1\xB2"},
      {"accented letters", "caf\u00E9 \u00C4\u00F1", "caf\x82 \x8E\xA4"},
      {"Greek and mathematical signs", "\u03B1\u03A3\u221E\u00B1\u2264\u221A",
       "\xE0\xE4\xEC\xF1\xF3\xFB"},
      {"middle dot and no-break space", "a\u00B7b\u00A0c",
       "a\xFA"
       "b\xFF"
       "c"},
      {"byte-order mark dropped", "\uFEFFhello \u2500", "hello \xC4"},
      {"byte-order mark with ASCII", "\uFEFFhello", "hello"},
      {"curly quotes straight", "\u201Cquote\u201D \u2018it\u2019s\u2019", "\"quote\" 'it's'"},
      {"dashes", "a\u2013b\u2014c\u2212d", "a-b-c-d"},
      {"ellipsis", "wait\u2026", "wait..."},
      {"drawn under another code point", "\u03B2\u03BC\u2126\u2022", "\xE1\xE6\xEA\xF9"},
      {"other characters", "\u20AC 5 \U0001F600 \u263A", "? 5 ? ?"},
      {"line ends and controls stay", "\u2500\r\n\t\x1B[0m", "\xC4\r\n\t\x1B[0m"},
      {"ASCII only is taken as it is", "plain text\r\n", "plain text\r\n"},
      {"CP437 bytes are not UTF-8", "\xDA\xC4\xBF caf\x82", "\xDA\xC4\xBF caf\x82"},
      {"one bad byte keeps the whole text", "\u2500 \xFF", "\xE2\x94\x80 \xFF"},
      {"cut sequence at the end", "\u2500\xE2\x94", "\xE2\x94\x80\xE2\x94"},
      {"overlong form", "\xC0\xAF \u2500", "\xC0\xAF \xE2\x94\x80"},
      {"surrogate", "\xED\xA0\x80 \u2500", "\xED\xA0\x80 \xE2\x94\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80 \u2500", "\xF4\x90\x80\x80 \xE2\x94\x80"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Utf8ToCp437(row.text), row.cp437);
  }
}

// The cut has to come first: a trailer byte of 0x80 or more could make the text invalid as UTF-8
// and so stop the conversion.
TEST(UploadTextToCp437, BodyThenConversion) {
  EXPECT_EQ(UploadTextToCp437("\u2500\r\n\x1A" + Sauce(0)), "\xC4\r\n");
}

// --- the real description files ---

std::string ReadReal(const fs::path& path) {
  // Binary mode keeps CR LF and Ctrl-Z as they are on every platform. A file that cannot be opened
  // gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path RealDiz() { return fs::path(KORVEX_FIXTURES_DIR) / "real" / "diz"; }

TEST(UploadTextReal, CP437ArtStaysByteForByte) {
  if (!fs::is_directory(RealDiz())) GTEST_SKIP() << "fixtures not found: " << RealDiz();
  struct Row {
    const char* file;
    size_t cut;  // bytes at the end that the body drops
  } rows[] = {
      {"bluebeep-FILE_ID.DIZ", 1},  // ends with Ctrl-Z
      {"bluebeep-HOHO2.ANS", 0},
      {"edandd-ed_d101a-FILE_ID.DIZ", 0},
      {"usmplay-FILE_ID.DIZ", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    std::string raw = ReadReal(RealDiz() / row.file);
    // Fails for a missing or empty file, and keeps the subtraction below from wrapping around.
    ASSERT_GT(raw.size(), row.cut);
    EXPECT_EQ(UploadTextToCp437(raw), raw.substr(0, raw.size() - row.cut));
  }
}

TEST(UploadTextReal, Utf8ArtShowsTheSameText) {
  fs::path path = RealDiz() / "nukemanson-FILE_ID.DIZ";
  if (!fs::exists(path)) GTEST_SKIP() << "fixture not found: " << path;
  std::string raw = ReadReal(path);
  std::string cp437 = UploadTextToCp437(raw);
  // Shows that a conversion took place; pure ASCII would pass the round trip below without one.
  EXPECT_NE(cp437, raw);
  // On a CP437 screen the bytes show what the UTF-8 text said.
  EXPECT_EQ(Cp437StringToUtf8(cp437), raw);
  EXPECT_NE(cp437.find("\xC4\xC4\xC4"), std::string::npos);
}

TEST(UploadTextReal, SauceRecordGivesExactlyTheText) {
  fs::path path = RealDiz() / "bluebeep-HOHO2.ANS";
  if (!fs::exists(path)) GTEST_SKIP() << "fixture not found: " << path;
  std::string raw = ReadReal(path);
  // The file has no trailer of its own, as its cut of 0 above shows, so removing the appended one
  // must give back raw, once with Ctrl-Z and comments and once with the bare record.
  EXPECT_EQ(UploadTextToCp437(raw + "\x1A" + Comments(1) + Sauce(1)), raw);
  EXPECT_EQ(UploadTextToCp437(raw + Sauce(0)), raw);
}

}  // namespace

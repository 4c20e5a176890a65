/*
 * Derives the path of a file's .hdr companion, then reads From, Subj, Area and Date out of such a
 * header and expands them into description lines. The parsed fields land in the definition and in
 * the macro values, and the description templates draw on them, so parsing has to come before
 * expansion. The fixture shares both objects between reads.
 */
#include "areas/header_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/upload_text.h"
#include "support/fake_platform.h"

namespace {

using Texts = std::vector<std::string>;

MacroString Macro(std::string text) {
  MacroString ms;
  ms.text = std::move(text);
  EXPECT_TRUE(ParseMacroString(ms, 1));
  return ms;
}

Texts TextsOf(const DescLines& lines) {
  Texts texts;
  for (const DescLine& line : lines) texts.push_back(line.text);
  return texts;
}

// An extension of up to three characters is replaced, a longer one is taken as part of the name:
// FOO.AB gives FOO.hdr, but FOO.LONGEXT gives FOO.LONGEXT.hdr. An empty path yields the bare
// extension.
TEST(HeaderPathTest, ExtensionReplaced) {
  struct Row {
    const char* path;
    const char* want;
  } rows[] = {
      {"FOO.ZIP", "FOO.hdr"},
      {"FOO.Z", "FOO.hdr"},
      {"FOO.AB", "FOO.hdr"},
      {"README", "README.hdr"},
      {"FOO.LONGEXT", "FOO.LONGEXT.hdr"},
      {"C:\\FILES\\FOO.RAR", "C:\\FILES\\FOO.hdr"},
      {"C:\\F.X\\README", "C:\\F.X\\README.hdr"},  // dot four from the end
      {"A.B.ZIP", "A.B.hdr"},
      {"", ".hdr"},
      {".", ".hdr"},
  };
  for (const Row& row : rows) EXPECT_EQ(HeaderPath(row.path), row.want) << row.path;
}

class ReadHeaderDescriptionTest : public ::testing::Test {
 protected:
  ReadHeaderDescriptionTest() {
    def_.desc_lines = {Macro("$(SUBJ) from $(FROM)"), Macro("[$(AREA)] $(UDATE) $(UTIME)")};
    macros_.header_definition_applies = true;
  }
  // Stores the content under one fixed path and parses it. def_ and macros_ survive from call to
  // call, so a later row that expects an empty field also shows that the earlier row's value was
  // cleared.
  DescLines Read(std::string_view content) {
    platform_.AddFile("/files/FOO.hdr", content);
    return ReadHeaderDescription(platform_, "/files/FOO.hdr", def_, macros_, tally_);
  }

  FakePlatform platform_;
  AutoUueDef def_;
  MacroValues macros_;
  MemoryTally tally_;
};

TEST_F(ReadHeaderDescriptionTest, FieldsFromTheFirstFourLines) {
  struct Row {
    const char* name;
    std::string content;
    Texts want;
  } rows[] = {
      {"all four, in any order",
       "> Area: UTILS\r\n> From: Board Sysop\r\n> Subj: New release\r\n> Date: 01-05-98 10:00\r\n",
       {"New release from Board Sysop", "[UTILS] 01-05-98 10:00"}},
      {"the date line fifth is ignored",
       "> Area: UTILS\n> From: A\n> Subj: B\nline four\n> Date: 01-05-98 10:00\n",
       {"B from A", "[UTILS]  "}},
      {"prefixes in other letter case are ignored",
       "> area: X\n> FROM: Y\n> Subj: Z\n",
       {"Z from ", "[]  "}},
      {"a short date line", "> Date: 01-05\n", {" from ", "[] 01-05 "}},
      {"no prefix lines: the description is built all the same", "hello\n", {" from ", "[]  "}},
      {"UTF-8 fields in CP437",
       "> From: Jos\u00E9\n> Subj: Caf\u00E9 \u2013 \u201Cnew\u201D\n",
       {"Caf\x82 - \"new\" from Jos\x82", "[]  "}},
      {"nothing after a Ctrl-Z", "> From: A\n\x1A> Subj: B\n", {" from A", "[]  "}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TextsOf(Read(row.content)), row.want);
  }
}

// An upload of any size: only its first lines count, and only a bounded
// prefix of it is read.
TEST_F(ReadHeaderDescriptionTest, AHugeHeaderIsReadOnlyAsFarAsItsLinesNeed) {
  std::string huge = "> From: A\n> Subj: B\n" + std::string(3 << 20, 'x');
  EXPECT_EQ(TextsOf(Read(huge)), (Texts{"B from A", "[]  "}));
  platform_.AddFile("/files/BIG.hdr", huge);
  std::unique_ptr<InputFile> file = platform_.OpenRead("/files/BIG.hdr");
  ASSERT_TRUE(file);
  EXPECT_EQ(ReadUploadBytes(*file, 100000).size(), 100000u);
}

TEST_F(ReadHeaderDescriptionTest, FieldsAreKeptInTheDefinitionAndCut) {
  // The sender is cut from 300 to 249 characters. The date keeps its first eight characters and
  // the time its first five, so 21:26:59 loses its seconds.
  std::string long_from(300, 'f');
  (void)Read("> From: " + long_from + "\n> Date: 21-12-97 21:26:59\n");
  EXPECT_EQ(def_.hdr_from, std::string(249, 'f'));
  EXPECT_EQ(def_.hdr_date, "21-12-97");
  EXPECT_EQ(def_.hdr_time, "21:26");
  EXPECT_EQ(macros_.from, def_.hdr_from);
  EXPECT_EQ(macros_.utime, "21:26");
}

TEST_F(ReadHeaderDescriptionTest, MissingFileClearsTheFieldsAndGivesNothing) {
  def_.hdr_area = "OLD";
  macros_.area = "OLD";
  // Called directly, since Read would create the file. The planted OLD makes the clearing visible.
  DescLines lines = ReadHeaderDescription(platform_, "/files/NONE.hdr", def_, macros_, tally_);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(def_.hdr_area, "");
}

TEST_F(ReadHeaderDescriptionTest, NoDescLinesGiveNoDescription) {
  // Without templates nothing can be expanded, yet the header is still parsed and its fields reach
  // macros_.
  def_.desc_lines.clear();
  EXPECT_TRUE(Read("> Area: UTILS\n").empty());
  EXPECT_EQ(macros_.area, "UTILS");
}

}  // namespace

/*
 * Tests the JSON form of the file list, which goes through the same WriteFileList call as the
 * template lists and is chosen by the list's format. JsonListTest sets up one JSON list, a fixed
 * clock and helpers for areas and records; a test fills the table, calls Write() and reads the
 * document back. One test compares a whole document byte for byte, while the selection rows reduce
 * it to an outline of tags and record names. The rest cover size, a failed write and the unused
 * template names.
 */
#include "lists/json_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "lists/list_test_support.h"

namespace {

using namespace list_test;

constexpr Date kToday{2024, 1, 15};
// Ages are counted from this number, while the "created" time comes from the platform's clock. The
// fixture sets both to the same day.
const uint32_t kTodayNumber = TodayNumber(kToday.year, kToday.month, kToday.day);

// Can be created without overriding anything, so progress and totals are simply dropped. These
// tests look only at the document, the totals and the log.
class NoScreen : public StatusScreen {};

// Areas live on the heap in owned_, and table_ points to them, so references returned by AddArea
// stay valid while more areas are added.
class JsonListTest : public LoggedTest {
 protected:
  JsonListTest() {
    ListDef& l = config_.lists.emplace_back();
    l.output_file = "lists/FILES.JSN";
    // The name is in the DOS code page and contains quotes, so it needs both conversion to UTF-8
    // and JSON escaping: byte 82 becomes C3 A9, and each quote gets a backslash.
    l.system_name = "The \"Caf\x82\" BBS";
    l.format = ListFormat::kJson;
    l.file_ages = {{"*", 7}};
    // The template block is there to match the list by index and stays empty.
    templates_.lists.resize(1);
    // 2024-01-15T10:30:00 local is 09:30:00 UTC.
    platform_.SetNow({2024, 1, 15, 10, 30, 0});
    // The offset in "created" follows from the two clocks: local time 10:30 against 09:30 UTC
    // gives +01:00. Changing one of them without the other changes the offset.
    platform_.SetSecondsNow(1705311000);
  }

  ListDef& list() { return config_.lists[0]; }

  // Name and full tag are the same here, and a dot in the tag is not split off.
  FileArea& AddArea(const std::string& tag) {
    auto area = std::make_unique<FileArea>();
    area->full_tag = tag;
    area->name = tag;
    area->description = tag + " area";
    area->download_path = "/files/" + tag + "/";
    table_.push_back(area.get());
    owned_.push_back(std::move(area));
    return *table_.back();
  }

  // A file found on disk, dated DATE at 12:00:02.
  static FileRecord& AddFile(FileArea& area, std::string_view name, uint64_t size, Date date,
                             std::vector<std::string> lines = {"A file"}) {
    FileRecord& record = AddDatedRecord(area, name, size, date, std::move(lines), kTodayNumber);
    // The DOS format stores seconds in steps of two, so 12:00:02 survives packing unchanged; an
    // odd second would not.
    DosDateTime packed = PackDosDateTime({date.year, date.month, date.day, 12, 0, 2});
    record.write_date = packed.date;
    record.write_time = packed.time;
    return record;
  }
  // No write date is set here, and the document gives "date": null for such a record.
  static void AddOffline(FileArea& area, std::string_view name) {
    area.records.push_back(Record(name, 0, {"Gone for now"}, RecOffline));
  }
  static void AddComment(FileArea& area, std::vector<std::string> lines) {
    area.records.push_back(Record("-", 0, std::move(lines)));
  }

  // The same call as for a template list. Only the format set in the fixture makes it write JSON.
  bool Write() {
    return WriteFileList(
        {platform_, config_, table_, kTodayNumber, templates_, "Korvex/2 1.09a", screen_}, 0,
        &totals_);
  }
  // Returns the bytes unchanged. The JSON file uses a bare '\n', so there is no line end to
  // convert.
  std::string Output() { return platform_.Content("lists/FILES.JSN").value_or("<none>"); }

  // The tags, record names and comment blocks of the document, in order, as
  // "AREA", "  NAME" and "  -".
  std::string Outline() {
    // Reads line by line instead of parsing, which relies on the writer putting each member on its
    // own line.
    std::istringstream in(Output());
    std::string line;
    std::string outline;
    while (std::getline(in, line)) {
      size_t at = line.find_first_not_of(' ');
      // Blank lines have no first character to look at, and substr would throw on npos.
      if (at == std::string::npos) continue;
      std::string_view text = std::string_view(line).substr(at);
      if (text.starts_with("\"tag\": \"")) {
        // The prefix takes 8 characters and the closing quote and comma 2, hence size - 10. For
        // "GONE" the line is 14 long and 4 are kept. The "name" prefix is one longer, so that
        // branch uses 9 and 11. Both rely on the comma, so neither member may be the last of its
        // object.
        outline += std::string(text.substr(8, text.size() - 10)) + "\n";
      } else if (text.starts_with("\"name\": \"")) {
        outline += "  " + std::string(text.substr(9, text.size() - 11)) + "\n";
      } else if (text.starts_with("\"comment\": ")) {
        outline += "  -\n";
      }
    }
    return outline;
  }

  Config config_;
  LoadedTemplates templates_;
  std::vector<std::unique_ptr<FileArea>> owned_;
  std::vector<FileArea*> table_;
  NoScreen screen_;
  ListTotals totals_;
};

TEST_F(JsonListTest, WholeDocumentByteForByte) {
  // Adds the "downloads" member to each file; without it the member is left out entirely.
  config_.dlc_support = true;
  // Differs in case from the description of BLANK.ZIP below, so the match must ignore case.
  config_.list_defaults.desc_ignore = {"No description yet"};
  FileArea& util = AddArea("Tools.Util");
  util.description = "DOS \xAF tools";
  AddComment(util, {"\xC9\xCD Archivers \xCD\xBB", ""});
  FileRecord& zip = AddFile(util, "PKZ204G.EXE", 202574, {1993, 2, 1},
                            {"Say \"zip\" in C:\\DOS", std::string("tab\there, bell\x07", 15)});
  zip.downloads = 12;
  // An empty description is written as [], not left out and not null.
  AddFile(util, "NEW.ZIP", 100, {2024, 1, 12}, {});
  AddFile(util, "BLANK.ZIP", 5, {2023, 6, 1}, {"no description yet", "a second line"});
  AddOffline(util, "GONE.ZIP");
  ASSERT_TRUE(Write());
  // The comment block counts as a record, so there are 5 files. Bytes are 202574 + 100 + 5 =
  // 202679, and only NEW.ZIP, 3 days old, is within the limit of 7. With a single area, its totals
  // equal those of the list.
  EXPECT_EQ(Output(),
            "{\n"
            "  \"system\": \"The \\\"Caf\xC3\xA9\\\" BBS\",\n"
            "  \"program\": \"Korvex/2 1.09a\",\n"
            "  \"created\": \"2024-01-15T10:30:00+01:00\",\n"
            "  \"totals\": {\n"
            "    \"files\": 5,\n"
            "    \"bytes\": 202679,\n"
            "    \"new_files\": 1,\n"
            "    \"new_bytes\": 100,\n"
            "    \"offline\": 1\n"
            "  },\n"
            "  \"areas\": [\n"
            "    {\n"
            "      \"tag\": \"Tools.Util\",\n"
            "      \"description\": \"DOS \xC2\xBB tools\",\n"
            "      \"totals\": {\n"
            "        \"files\": 5,\n"
            "        \"bytes\": 202679,\n"
            "        \"new_files\": 1,\n"
            "        \"new_bytes\": 100,\n"
            "        \"offline\": 1\n"
            "      },\n"
            "      \"records\": [\n"
            "        {\n"
            "          \"comment\": [\n"
            "            \"\xE2\x95\x94\xE2\x95\x90 Archivers \xE2\x95\x90\xE2\x95\x97\",\n"
            "            \"\"\n"
            "          ]\n"
            "        },\n"
            "        {\n"
            "          \"name\": \"PKZ204G.EXE\",\n"
            "          \"size\": 202574,\n"
            "          \"date\": \"1993-02-01T12:00:02\",\n"
            "          \"new\": false,\n"
            "          \"offline\": false,\n"
            "          \"downloads\": 12,\n"
            "          \"description\": [\n"
            "            \"Say \\\"zip\\\" in C:\\\\DOS\",\n"
            "            \"tab\\there, bell\\u0007\"\n"
            "          ]\n"
            "        },\n"
            "        {\n"
            "          \"name\": \"NEW.ZIP\",\n"
            "          \"size\": 100,\n"
            "          \"date\": \"2024-01-12T12:00:02\",\n"
            "          \"new\": true,\n"
            "          \"offline\": false,\n"
            "          \"downloads\": 0,\n"
            "          \"description\": []\n"
            "        },\n"
            // An ignored first line hides the whole description, as in
            // the template lists.
            "        {\n"
            "          \"name\": \"BLANK.ZIP\",\n"
            "          \"size\": 5,\n"
            "          \"date\": \"2023-06-01T12:00:02\",\n"
            "          \"new\": false,\n"
            "          \"offline\": false,\n"
            "          \"downloads\": 0,\n"
            "          \"description\": []\n"
            "        },\n"
            "        {\n"
            "          \"name\": \"GONE.ZIP\",\n"
            "          \"size\": 0,\n"
            "          \"date\": null,\n"
            "          \"new\": false,\n"
            "          \"offline\": true,\n"
            "          \"downloads\": 0,\n"
            "          \"description\": [\n"
            "            \"Gone for now\"\n"
            "          ]\n"
            "        }\n"
            "      ]\n"
            "    }\n"
            "  ]\n"
            "}\n");
  // The caller's totals have to agree with the ones in the document.
  EXPECT_EQ(totals_.files, 5u);
  EXPECT_EQ(totals_.areas, 1u);
}

// Download counters are off by default, so the word must not appear anywhere. The second write
// replaces the first document; with all areas masked out, the array is closed on the same line and
// the document stays complete.
TEST_F(JsonListTest, WithoutCountersNoDownloadsAndNoAreasAnEmptyArray) {
  FileArea& a = AddArea("A");
  AddFile(a, "X.ZIP", 1, kToday);
  ASSERT_TRUE(Write());
  EXPECT_EQ(Output().find("downloads"), std::string::npos);
  list().area_masks = {{"*", false}};
  ASSERT_TRUE(Write());
  EXPECT_NE(Output().find("  \"areas\": []\n}\n"), std::string::npos) << Output();
}

// The same four areas as the template list's AREACHECK cases; the rows are
// what those lists show, as sections and statistic lines.
struct SelectRow {
  // Used as the test's name, so it has to be unique and free of spaces and punctuation.
  const char* name;
  std::vector<AreaCheckRule> checks;
  std::vector<AreaMask> masks;
  // In the form that Outline() returns: tags at the margin, records indented by two spaces, and
  // "-" for a comment block.
  std::string outline;
};
// gtest finds this by argument lookup and uses it to show a row in its messages; without it, it
// would print the raw bytes of the struct.
void PrintTo(const SelectRow& r, std::ostream* os) { *os << r.name; }

class JsonListSelectTest : public JsonListTest, public ::testing::WithParamInterface<SelectRow> {
 protected:
  JsonListSelectTest() {
    FileArea& fresh = AddArea("NEWSTUFF");
    AddComment(fresh, {"== New things ==", ""});
    AddFile(fresh, "NEW.ZIP", 100, {2024, 1, 12});
    AddFile(fresh, "OLD.ZIP", 200, {2023, 1, 1});
    FileArea& old = AddArea("OLDSTUFF");
    AddFile(old, "ANCIENT.ZIP", 300, {2020, 5, 5});
    AddArea("EMPTY");
    FileArea& gone = AddArea("GONE");
    AddOffline(gone, "LOST.ZIP");
    AddFile(gone, "KEPT.ZIP", 400, {2022, 2, 2});
  }
};

// Checks and masks are set together, so a row can test either one by leaving the other empty.
TEST_P(JsonListSelectTest, SameAreasAndRecordsAsTheTemplateList) {
  list().area_checks = GetParam().checks;
  list().area_masks = GetParam().masks;
  ASSERT_TRUE(Write());
  EXPECT_EQ(Outline(), GetParam().outline);
}

// EMPTY appears as a tag without records when no check drops it; in a template list it would have
// no section, just a statistic line. In the last row NEWSTUFF is taken back in by "*STUFF",
// OLDSTUFF is dropped again by the line after it, and GONE and EMPTY match only the excluding "*".
INSTANTIATE_TEST_SUITE_P(
    Rows, JsonListSelectTest,
    ::testing::Values(
        SelectRow{"NoneShowsEverything",
                  {},
                  {},
                  "NEWSTUFF\n  -\n  NEW.ZIP\n  OLD.ZIP\nOLDSTUFF\n  ANCIENT.ZIP\nEMPTY\n"
                  "GONE\n  LOST.ZIP\n  KEPT.ZIP\n"},
        SelectRow{"FilesLeavesOutEmptyAreas",
                  {{"*", kAreaCheckFiles}},
                  {},
                  "NEWSTUFF\n  -\n  NEW.ZIP\n  OLD.ZIP\nOLDSTUFF\n  ANCIENT.ZIP\n"
                  "GONE\n  LOST.ZIP\n  KEPT.ZIP\n"},
        SelectRow{
            "AgeShowsNewFilesAndTheirAreas", {{"*", kAreaCheckAge}}, {}, "NEWSTUFF\n  NEW.ZIP\n"},
        SelectRow{
            "OfflineShowsOfflineRecords", {{"*", kAreaCheckOffline}}, {}, "GONE\n  LOST.ZIP\n"},
        SelectRow{"NoCommentLeavesCommentBlocksOut",
                  {{"*", kAreaCheckNoComment}},
                  {},
                  "NEWSTUFF\n  NEW.ZIP\n  OLD.ZIP\nOLDSTUFF\n  ANCIENT.ZIP\nEMPTY\n"
                  "GONE\n  LOST.ZIP\n  KEPT.ZIP\n"},
        SelectRow{"LastMatchingCheckPerArea",
                  {{"*", kAreaCheckAge}, {"GONE", kAreaCheckOffline | kAreaCheckNoComment}},
                  {},
                  "NEWSTUFF\n  NEW.ZIP\nGONE\n  LOST.ZIP\n"},
        SelectRow{"IncludeAndExclude",
                  {},
                  {{"*", false}, {"*STUFF", true}, {"OLDSTUFF", false}},
                  "NEWSTUFF\n  -\n  NEW.ZIP\n  OLD.ZIP\n"}),
    [](const ::testing::TestParamInfo<SelectRow>& info) { return info.param.name; });

// Big enough to be handed to the file in several pieces.
TEST_F(JsonListTest, LongListArrivesWhole) {
  for (int a = 0; a < 20; ++a) {
    FileArea& area = AddArea("AREA" + std::to_string(a));
    for (int f = 0; f < 100; ++f) {
      AddFile(area, "F" + std::to_string(f) + ".ZIP", 10, {2023, 1, 1},
              {"A description long enough to fill the pieces a little faster"});
    }
  }
  ASSERT_TRUE(Write());
  std::string text = Output();
  // Makes sure the document really is longer than three pieces of 64 KB, 196608 bytes; a shorter
  // one would prove little.
  EXPECT_GT(text.size(), 3u * 64 * 1024);
  size_t names = 0;
  // Areas are written with "tag", so "name" occurs once per file: 20 areas of 100 files make 2000.
  // Searching on from at + 1 finds the next one without meeting the same one again.
  for (size_t at = text.find("\"name\": "); at != std::string::npos;
       at = text.find("\"name\": ", at + 1)) {
    ++names;
  }
  EXPECT_EQ(names, 2000u);
  // The end is checked as well as the count, since a last piece that was never handed over would
  // cut off the closing brackets.
  EXPECT_TRUE(text.ends_with("    }\n  ]\n}\n"));
  EXPECT_NE(text.find("\"tag\": \"AREA19\""), std::string::npos);
}

// JSON lists are also written under a temporary name first, so a failure keeps the old document,
// removes the temporary file and logs one error.
TEST_F(JsonListTest, FailedWriteLeavesTheOldList) {
  platform_.AddFile("lists/FILES.JSN", "{}\n");
  FileArea& a = AddArea("A");
  AddFile(a, "X.ZIP", 1, kToday);
  platform_.FailWrites("lists/FILES.JSN.$$$");
  EXPECT_FALSE(Write());
  EXPECT_EQ(Output(), "{}\n");
  EXPECT_FALSE(platform_.HasFile("lists/FILES.JSN.$$$"));
  std::vector<LogLine> lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].module, kModWriteLst);
  EXPECT_TRUE(lines[0].text.starts_with("  write error on lists/FILES.JSN.$$$: ")) << lines[0].text;
}

// Its template lines stay unread: a JSON list has no use for them.
TEST_F(JsonListTest, ReadsNoTemplates) {
  list().header_template = "head.tpl";
  list().area_templates = {{"area.tpl", "*"}};
  list().footer_template = "foot.tpl";
  std::vector<ListTemplateNames> names = ListTemplateNamesOf(config_);
  ASSERT_EQ(names.size(), 1u);
  // The list still has its entry, with the output file named, so the entries keep the same indexes
  // as the configured lists.
  EXPECT_EQ(names[0].output_file, "lists/FILES.JSN");
  EXPECT_TRUE(names[0].header.empty());
  EXPECT_TRUE(names[0].areas.empty());
  EXPECT_TRUE(names[0].footer.empty());
}

}  // namespace

/*
 * Tests the template-driven file list: which areas and records are chosen, how they are counted,
 * what text comes out and what happens when writing fails. FileListTest holds the config, area
 * table, parsed templates and recorded screen calls; a test fills these through the helpers first,
 * then calls Write() and compares the output, the log or the calls. Classes built on it add a
 * prepared set of areas or run one body over a table of rows. Record ages count back from one
 * fixed day, so results do not move with the real clock.
 */
#include "lists/file_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lists/list_test_support.h"

namespace {

using namespace list_test;

constexpr Date kToday{2024, 1, 15};
const uint32_t kTodayNumber = TodayNumber(kToday.year, kToday.month, kToday.day);

// Keeps every status screen call as text.
class RecordingScreen : public StatusScreen {
 public:
  void OverallProgress(int percent) override {
    calls.push_back("progress " + std::to_string(percent));
    // Runs after the call is recorded, so a test can look at the platform's files in the middle of
    // a write. The check is needed because calling an empty std::function throws.
    if (on_progress) on_progress();
  }
  void FilesCount(uint32_t n) override { calls.push_back("files " + std::to_string(n)); }
  void FilesSize(uint32_t n) override { calls.push_back("size " + std::to_string(n)); }
  void NewCount(uint32_t n) override { calls.push_back("new " + std::to_string(n)); }
  void NewSize(uint32_t n) override { calls.push_back("newsize " + std::to_string(n)); }
  void OfflineCount(uint32_t n) override { calls.push_back("offline " + std::to_string(n)); }

  std::vector<std::string> calls;
  std::function<void()> on_progress;
};

// Drops a '\r' only when '\n' follows it, so "a\r\nb\rc" becomes "a\nb\rc". A stray '\r' stays in
// the text and makes the comparison fail instead of being hidden.
std::string Unix(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Sets up one list, number 0, with its template block at the same index. Tests change the pieces
// they need through list() and tpl() before they write.
class FileListTest : public LoggedTest {
 protected:
  FileListTest() {
    config_.lists.resize(1);
    ListDef& l = list();
    l.output_file = "lists/LIST.TXT";
    // The week marks are what @new prints. A file three days old gets "*" and one from an earlier
    // year gets the blank of `older`, which is why expected lines for old files end in a space.
    l.week1 = "*";
    l.week2 = "+";
    l.week3 = "#";
    l.week4 = "~";
    l.older = " ";
    l.offline = "offline";
    // Keeps the closing box out of the expected texts. Tests that want the box turn this off
    // again.
    l.no_closing_banner = true;
    templates_.lists.resize(1);
  }

  // Looks the list up on each call, so it stays right after config_.lists grows. A reference kept
  // across a push_back could dangle.
  ListDef& list() { return config_.lists[0]; }
  ListTemplates& tpl() { return templates_.lists[0]; }

  // Adds an area whose name is the part of the tag after the last dot: "UTIL.ARC" gives the name
  // "ARC" and, with no path passed, "/files/ARC/". The returned reference stays valid as more
  // areas are added, because the area itself lives on the heap and only pointers move.
  FileArea& AddArea(std::string full_tag, std::string path = "") {
    auto area = std::make_unique<FileArea>();
    area->name =
        full_tag.substr(full_tag.rfind('.') == std::string::npos ? 0 : full_tag.rfind('.') + 1);
    // Has to come after the name is cut out of full_tag, since the move leaves that string
    // unspecified.
    area->full_tag = std::move(full_tag);
    area->download_path = path.empty() ? "/files/" + area->name + "/" : path;
    area->description = area->name + " area";
    // The raw pointer is taken before ownership moves on the next line; afterwards `area` is null.
    table_.push_back(area.get());
    owned_.push_back(std::move(area));
    return *table_.back();
  }

  static FileRecord& AddFile(FileArea& area, std::string_view name, uint32_t size, Date date,
                             std::vector<std::string> lines = {"A file"}) {
    return AddDatedRecord(area, name, size, date, std::move(lines), kTodayNumber);
  }

  // Size 0, so the record raises the file and offline counts but adds nothing to the byte totals.
  static FileRecord& AddOffline(FileArea& area, std::string_view name) {
    area.records.push_back(Record(name, 0, {"Gone for now"}, RecOffline));
    return area.records.back();
  }

  // A comment block is a record named "-". It counts as a file in the statistics, although its
  // lines are copied to the list without going through the template.
  static FileRecord& AddComment(FileArea& area, std::vector<std::string> lines) {
    area.records.push_back(Record("-", 0, std::move(lines)));
    return area.records.back();
  }

  // The rule and its parsed template are found by the same index, so both vectors have to grow
  // together. The text is parsed right here, and AREA.TPL is only a name that no test provides as
  // a file.
  void AreaTemplate(const std::string& text, std::string mask = "*") {
    list().area_templates.push_back(AreaTemplateRule{"AREA.TPL", std::move(mask)});
    tpl().areas.push_back(Parse(text));
  }
  // Sets the name as well as the parsed text. Tests that want no statistics clear the name alone,
  // and that is enough to leave the section out.
  void StatisticTemplate(const std::string& text) {
    list().statistic_template = "STAT.TPL";
    tpl().statistic = Parse(text);
  }

  bool Write() {
    return WriteFileList(
        {platform_, config_, table_, kTodayNumber, templates_, "Korvex/2 1.09a", screen_}, 0,
        &totals_);
  }
  // The list as written, line ends as '\n'.
  std::string Output() { return Unix(platform_.Content("lists/LIST.TXT").value_or("<none>")); }

  Config config_;
  LoadedTemplates templates_;
  // Owns the areas that table_ points to. The order of table_ is the order in which areas appear
  // in the list.
  std::vector<std::unique_ptr<FileArea>> owned_;
  std::vector<FileArea*> table_;
  // Gathers calls over the whole test, so a second Write() would append to those of the first.
  RecordingScreen screen_;
  ListTotals totals_;
};

// --- area selection ---

struct MaskRow {
  // Becomes part of the test's name, so it must be unique within the table and made of letters,
  // digits and underscores only.
  const char* name;
  // Read in order: true takes a matching area in, false leaves it out, and a later match overrides
  // an earlier one.
  std::vector<AreaMask> masks;
  std::vector<bool> listed;  // MAIN.UPLOADS, PRIVATE.SYSOP, UTIL
};

// FileListTest already brings the gtest base class, so only the parameter interface is added.
// TestWithParam would bring in a second one.
class FileListMaskTest : public FileListTest, public ::testing::WithParamInterface<MaskRow> {};

TEST_P(FileListMaskTest, LastMatchingMaskDecides) {
  AddArea("MAIN.UPLOADS", "/files/up/");
  AddArea("PRIVATE.SYSOP", "/files/priv/");
  AddArea("UTIL", "/files/util/");
  list().area_masks = GetParam().masks;
  std::vector<bool> listed;
  for (FileArea* area : table_) {
    bool in = AreaInList(list(), *area);
    // AreaInList both returns its decision and stores it in the area. The two have to agree, since
    // the totals test reads the stored field too.
    EXPECT_EQ(area->listed, in ? 1 : 0);
    listed.push_back(in);
  }
  EXPECT_EQ(listed, GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, FileListMaskTest,
    ::testing::Values(
        MaskRow{"none_lists_all", {}, {true, true, true}},
        MaskRow{
            "include_all_then_exclude", {{"*", true}, {"PRIVATE*", false}}, {true, false, true}},
        MaskRow{"exclude_then_include_all", {{"PRIVATE*", false}, {"*", true}}, {true, true, true}},
        MaskRow{"exclude_all_include_one", {{"*", false}, {"util", true}}, {false, false, true}},
        MaskRow{"by_download_path", {{"/files/priv/", false}}, {true, false, true}},
        MaskRow{"no_match_lists", {{"NOSUCH", false}}, {true, true, true}}),
    [](const ::testing::TestParamInfo<MaskRow>& info) { return std::string(info.param.name); });

// A later match replaces an earlier one and is not merged with it. UTIL.ARC matches both check
// lines and ends up with kAreaCheckAge alone, without kAreaCheckFiles. UPLOADS matches both age
// lines and gets 30, UTIL.ARC just "*" and gets 7. Without any lines both lookups return 0.
TEST_F(FileListTest, LastMatchingFileAgeAndAreaCheckDecide) {
  FileArea& uploads = AddArea("UPLOADS");
  FileArea& util = AddArea("UTIL.ARC");
  list().file_ages = {{"*", 7}, {"UPLOADS", 30}};
  list().area_checks = {{"*", kAreaCheckFiles}, {"UTIL.*", kAreaCheckAge}};
  EXPECT_EQ(AreaAgeLimit(list(), uploads), 30);
  EXPECT_EQ(AreaAgeLimit(list(), util), 7);
  EXPECT_EQ(AreaCheckFlags(list(), uploads), kAreaCheckFiles);
  EXPECT_EQ(AreaCheckFlags(list(), util), kAreaCheckAge);
  list().file_ages.clear();
  list().area_checks.clear();
  EXPECT_EQ(AreaAgeLimit(list(), util), 0);
  EXPECT_EQ(AreaCheckFlags(list(), util), 0);
}

struct NewRow {
  const char* name;
  int64_t age_days;  // negative: dated after today
  int32_t limit;
  bool is_new;
};

class FileListNewTest : public ::testing::TestWithParam<NewRow> {};

TEST_P(FileListNewTest, NewWhenYoungerThanTheLimit) {
  FileRecord record;
  // Subtracts in signed 64 bits so that a negative age moves the date past today: an age of -1
  // gives tomorrow's number. The result is then narrowed to the record's unsigned field.
  record.day_number =
      static_cast<uint32_t>(static_cast<int64_t>(kTodayNumber) - GetParam().age_days);
  EXPECT_EQ(IsNewRecord(record, kTodayNumber, GetParam().limit), GetParam().is_new);
}

// The limit is exclusive: with 7 days, an age of 6 is new and 7 is not. A date after today is
// never new, and a limit of 0 or below makes nothing new, not even a file of today. The last row
// uses today's number as the age, which leaves the day number 0.
INSTANTIATE_TEST_SUITE_P(
    Ages, FileListNewTest,
    ::testing::Values(NewRow{"today", 0, 7, true}, NewRow{"six_days", 6, 7, true},
                      NewRow{"seven_days", 7, 7, false}, NewRow{"future", -1, 7, false},
                      NewRow{"far_future", -1000, 30, false}, NewRow{"limit_zero", 0, 0, false},
                      NewRow{"limit_negative", 0, -5, false},
                      NewRow{"offline_day_zero", static_cast<int64_t>(kTodayNumber), 30, false}),
    [](const ::testing::TestParamInfo<NewRow>& info) { return std::string(info.param.name); });

// --- counting and totals ---

TEST_F(FileListTest, CountsEveryRecordAndHeaderSeesZeroFooterTheTotals) {
  // Two listed areas hold five records between them, the comment block and the offline file
  // included. PRIVATE is masked out and must leave no trace in any total.
  FileArea& a = AddArea("UPLOADS");
  AddFile(a, "NEW.ZIP", 2048, {2024, 1, 14});
  AddFile(a, "OLD.ZIP", 4096, {2023, 6, 1});
  AddOffline(a, "GONE.ZIP");
  AddComment(a, {"-- comment --"});
  FileArea& b = AddArea("UTIL");
  AddFile(b, "FRESH.ZIP", 1048576, {2024, 1, 10});
  FileArea& skipped = AddArea("PRIVATE");
  AddFile(skipped, "SECRET.ZIP", 100, {2024, 1, 14});
  list().area_masks = {{"PRIVATE", false}};
  list().file_ages = {{"*", 7}, {"UPLOADS", 30}};
  // Header and footer share these placeholders, so the two output lines differ only by when they
  // are filled in. RC prints thousands separators, N plain digits.
  const std::string totals =
      "@totalareas(0,N) @totalfiles(0,N) @totalnewfiles(0,N) @totalofffiles(0,N) "
      "@totalsize(0,N) @totanewsize(0,RC)\n";
  tpl().header = Nodes("H " + totals);
  tpl().footer = Nodes("F " + totals);

  ASSERT_TRUE(Write());
  // The footer reads 2 areas, 5 files, 2 new, 1 offline. Bytes are 2048 + 4096 + 1048576 =
  // 1054720, and new bytes 2048 + 1048576 = 1050624. NEW.ZIP is 1 day old under the limit of 30,
  // FRESH.ZIP 5 days under 7.
  EXPECT_EQ(Output(), "H 0 0 0 0 0 0\nF 2 5 2 1 1054720 1,050,624\n");
  EXPECT_EQ(a.stat_files, 4u);  // the comment block counts as a record
  EXPECT_EQ(a.stat_bytes, 6144u);
  EXPECT_EQ(a.stat_new_files, 1u);
  EXPECT_EQ(a.stat_new_bytes, 2048u);
  EXPECT_EQ(a.stat_offline, 1u);
  EXPECT_EQ(b.stat_new_files, 1u);
  EXPECT_EQ(skipped.listed, 0);
  EXPECT_EQ(totals_.files, 5u);
}

// No age line means a limit of 0, so even a file dated today does not count as new.
TEST_F(FileListTest, WithoutFileAgeNoFileIsNew) {
  FileArea& a = AddArea("UPLOADS");
  AddFile(a, "TODAY.ZIP", 10, kToday);
  tpl().footer = Nodes("@totalnewfiles(0,N)\n");
  ASSERT_TRUE(Write());
  EXPECT_EQ(Output(), "0\n");
}

TEST_F(FileListTest, StatusScreenShowsTheTotalsAndTheProgress) {
  FileArea& a = AddArea("A");
  AddFile(a, "ONE.ZIP", 4096, {2024, 1, 14});
  AddOffline(a, "TWO.ZIP");
  FileArea& b = AddArea("B");
  AddFile(b, "THREE.ZIP", 2048, {2023, 1, 1});
  list().file_ages = {{"*", 7}};
  AreaTemplate("@filename(0)\n");
  ASSERT_TRUE(Write());
  // Sizes are shown in whole kilobytes: 4096 bytes as 4, then 4096 + 2048 as 6. Five running
  // totals follow each counted area. The area pass then reports its progress before each area, 0
  // and 50 for two areas, and 100 comes at the end.
  EXPECT_EQ(screen_.calls, (std::vector<std::string>{
                               "files 0", "size 0", "new 0", "newsize 0", "offline 0", "progress 0",
                               "files 2", "size 4", "new 1", "newsize 4", "offline 1",  // after A
                               "files 3", "size 6", "new 1", "newsize 4", "offline 1",  // after B
                               "progress 0", "progress 50",                             // area pass
                               "progress 100"}));
}

// Far more areas than are counted side by side, of uneven sizes, some empty
// and some not listed: each keeps its own counts and new files, in table
// order, and the screen gets the totals area by area.
TEST_F(FileListTest, ManyAreasOfUnevenSizesKeepTheirOwnCountsRecordsAndOrder) {
  // The expected sections, statistic lines and screen calls are built in the same loop as the
  // areas, so they follow table order by construction.
  std::string sections;
  std::string stats;
  std::vector<std::string> calls = {"files 0",   "size 0",    "new 0",
                                    "newsize 0", "offline 0", "progress 0"};
  uint32_t files = 0, bytes = 0, fresh_files = 0, fresh_bytes = 0;
  constexpr int kAreas = 37;
  for (int i = 0; i < kAreas; ++i) {
    std::string name = "A" + std::to_string(i);
    FileArea& area = AddArea(name);
    bool listed = i % 5 != 3;
    // A mask without a wildcard has to match the whole name: "A3" is excluded here while "A30"
    // stays listed.
    if (!listed) list().area_masks.push_back({name, false});
    // A0 gets no records and A10 gets 70 % 23 = 1. That single record is old, so A10 is counted
    // but shows up in neither the sections nor the statistics.
    int count = (i * 7) % 23;  // 0 to 22 records
    std::string shown;
    uint32_t area_bytes = 0, area_fresh = 0, area_fresh_bytes = 0;
    for (int j = 0; j < count; ++j) {
      bool fresh = (i + j) % 3 == 0;
      std::string file = name + "F" + std::to_string(j);
      // Each record gets a size of its own, as j stays below 1000. A record counted in the wrong
      // area would therefore change the byte sums.
      uint32_t size = static_cast<uint32_t>(1000 * i + j + 1);
      AddFile(area, file, size, fresh ? kToday : Date{2020, 1, 1});
      area_bytes += size;
      if (fresh) {
        shown += file + "\n";
        ++area_fresh;
        area_fresh_bytes += size;
      }
    }
    // Leaves only after the records were added: an unlisted area does hold files, but adds nothing
    // to the expected totals and makes no count calls.
    if (!listed) continue;
    if (!shown.empty()) sections += "[" + name + "]\n" + shown;
    if (area_fresh > 0) {
      // The line appears only for areas with a new file, yet its file and byte counts cover all
      // records of the area, old ones too.
      stats += name + " " + std::to_string(count) + " " + std::to_string(area_fresh) + " " +
               std::to_string(area_bytes) + " " + std::to_string(area_fresh_bytes) + "\n";
    }
    files += static_cast<uint32_t>(count);
    bytes += area_bytes;
    fresh_files += area_fresh;
    fresh_bytes += area_fresh_bytes;
    // Kilobytes are cut from the running byte total, not summed from rounded area sizes, which
    // would drift lower.
    for (std::string call :
         {"files " + std::to_string(files), "size " + std::to_string(bytes / 1024),
          "new " + std::to_string(fresh_files), "newsize " + std::to_string(fresh_bytes / 1024),
          std::string("offline 0")}) {
      calls.push_back(call);
    }
  }
  // Progress runs over the whole table, unlisted areas included: k = 1 gives 100 / 37 = 2, and k =
  // 36 gives 97.
  for (int k = 0; k < kAreas; ++k) calls.push_back("progress " + std::to_string(k * 100 / kAreas));
  calls.push_back("progress 100");
  list().file_ages = {{"*", 7}};
  list().area_checks = {{"*", kAreaCheckAge}};
  AreaTemplate("[@areaname(0,N)]\n@begin@\n@filename(0)\n@end@\n");
  StatisticTemplate(
      "@begin@\n@areaname(0,N) @areafiles(0,N) @newareafiles(0,N) "
      "@areabytes(0,N) @newfilesbytes(0,N)\n@end@\n");

  ASSERT_TRUE(Write());
  EXPECT_EQ(Output(), sections + stats);
  EXPECT_EQ(screen_.calls, calls);
  EXPECT_EQ(totals_.files, files);
  EXPECT_EQ(totals_.new_bytes, fresh_bytes);
}

// --- the area pass and AREACHECK ---

// NEWSTUFF: a comment, a new and an old file. OLDSTUFF: an old file only.
// EMPTY: no records. GONE: an offline record and an old file.
class FileListCheckTest : public FileListTest {
 protected:
  FileListCheckTest() {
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
    list().file_ages = {{"*", 7}};
    // The text before @begin@ and after @end@ is written once per area, the part between them once
    // per record shown.
    AreaTemplate("[@areaname(0,N)]\n@begin@\n@filename(12)@new(1)\n@end@\n[end]\n");
    // Here the part between the markers repeats per area. The closing line shows the total of the
    // whole list, whatever areas the checks leave out above it.
    StatisticTemplate(
        "Stats\n@begin@\n@areaname(9,L)@areafiles(2,R)@newareafiles(2,R)"
        "@offareafiles(2,R)\n@end@\nTotal @totalfiles(0,N)\n");
  }
};

struct CheckRow {
  const char* name;
  std::vector<AreaCheckRule> checks;
  std::string output;
};

// Takes the four areas from FileListCheckTest and adds only the row; the checks are set in the
// test body, after both templates are in place.
class FileListAreaCheckTest : public FileListCheckTest,
                              public ::testing::WithParamInterface<CheckRow> {};

TEST_P(FileListAreaCheckTest, ChoosesRecordsAndAreas) {
  list().area_checks = GetParam().checks;
  ASSERT_TRUE(Write());
  EXPECT_EQ(Output(), GetParam().output);
}

// The checks choose what is shown, not what is counted: each row ends with "Total 6", and NEWSTUFF
// keeps its count of 3 even where its comment is hidden. EMPTY never has a section; without
// kAreaCheckFiles or another check that drops it, it still gets a statistic line. In the last row
// GONE follows its own line, so the age check of "*" no longer applies to it.
INSTANTIATE_TEST_SUITE_P(
    Letters, FileListAreaCheckTest,
    ::testing::Values(
        CheckRow{"none_shows_everything",
                 {},
                 "[NEWSTUFF]\n== New things ==\n\nNEW.ZIP     *\nOLD.ZIP      \n[end]\n"
                 "[OLDSTUFF]\nANCIENT.ZIP  \n[end]\n"
                 "[GONE]\nLOST.ZIP    offline \nKEPT.ZIP     \n[end]\n"
                 "Stats\nNEWSTUFF  3 1 0\nOLDSTUFF  1 0 0\nEMPTY     0 0 0\nGONE      2 0 1\n"
                 "Total 6\n"},
        CheckRow{"files_only_leaves_out_empty_areas",
                 {{"*", kAreaCheckFiles}},
                 "[NEWSTUFF]\n== New things ==\n\nNEW.ZIP     *\nOLD.ZIP      \n[end]\n"
                 "[OLDSTUFF]\nANCIENT.ZIP  \n[end]\n"
                 "[GONE]\nLOST.ZIP    offline \nKEPT.ZIP     \n[end]\n"
                 "Stats\nNEWSTUFF  3 1 0\nOLDSTUFF  1 0 0\nGONE      2 0 1\nTotal 6\n"},
        CheckRow{"age_shows_new_files_and_their_areas",
                 {{"*", kAreaCheckAge}},
                 "[NEWSTUFF]\nNEW.ZIP     *\n[end]\nStats\nNEWSTUFF  3 1 0\nTotal 6\n"},
        CheckRow{"offline_shows_offline_records_and_their_areas",
                 {{"*", kAreaCheckOffline}},
                 "[GONE]\nLOST.ZIP    offline \n[end]\nStats\nGONE      2 0 1\nTotal 6\n"},
        CheckRow{"no_comment_leaves_comment_blocks_out",
                 {{"*", kAreaCheckNoComment}},
                 "[NEWSTUFF]\nNEW.ZIP     *\nOLD.ZIP      \n[end]\n"
                 "[OLDSTUFF]\nANCIENT.ZIP  \n[end]\n"
                 "[GONE]\nLOST.ZIP    offline \nKEPT.ZIP     \n[end]\n"
                 "Stats\nNEWSTUFF  3 1 0\nOLDSTUFF  1 0 0\nEMPTY     0 0 0\nGONE      2 0 1\n"
                 "Total 6\n"},
        CheckRow{"last_matching_line_per_area",
                 {{"*", kAreaCheckAge}, {"GONE", kAreaCheckOffline | kAreaCheckNoComment}},
                 "[NEWSTUFF]\nNEW.ZIP     *\n[end]\n[GONE]\nLOST.ZIP    offline \n[end]\n"
                 "Stats\nNEWSTUFF  3 1 0\nGONE      2 0 1\nTotal 6\n"}),
    [](const ::testing::TestParamInfo<CheckRow>& info) { return std::string(info.param.name); });

// No FILEAGE, FILEAGE 0 and a negative one (taken as 0): no age limit.
TEST_F(FileListCheckTest, AgeCheckWithoutAnAgeLimitShowsEverything) {
  // Without a limit the age check lets everything through, so a file from 2020 is shown. The same
  // limit makes no file new, which is why the statistic line still says 0 new. Each round replaces
  // the list of the one before.
  for (const std::vector<FileAgeRule>& ages :
       {std::vector<FileAgeRule>{}, std::vector<FileAgeRule>{{"*", 0}},
        std::vector<FileAgeRule>{{"*", -5}}}) {
    list().file_ages = ages;
    list().area_checks = {{"OLDSTUFF", kAreaCheckAge}};
    list().area_masks = {{"*", false}, {"OLDSTUFF", true}};
    ASSERT_TRUE(Write());
    EXPECT_EQ(Output(), "[OLDSTUFF]\nANCIENT.ZIP  \n[end]\nStats\nOLDSTUFF  1 0 0\nTotal 1\n")
        << (ages.empty() ? std::string("none") : std::to_string(ages[0].days));
  }
}

// The first record of NEWSTUFF is its comment block, named "-". The age check hides it, but the
// parts around the records still use its name, and @areafiles still counts all 3 records. The
// other areas have nothing new and write no parts at all.
TEST_F(FileListCheckTest, BeforeAndAfterPartsGetTheFirstRecordEvenWhenItIsNotShown) {
  tpl().areas[0] = Parse(
      "@areaname(0,N) from @filename(0)\n@begin@\n@filename(0)\n@end@\n"
      "@areafiles(0,N) after @filename(0)\n");
  list().area_checks = {{"*", kAreaCheckAge}};
  list().statistic_template.clear();
  ASSERT_TRUE(Write());
  EXPECT_EQ(Output(), "NEWSTUFF from -\nNEW.ZIP\n3 after -\n");
}

// NEWSTUFF matches "*" and "*STUFF" and takes the second. OLDSTUFF matches all three and takes the
// empty one, so nothing is written for it. GONE matches just the first, set by the fixture.
TEST_F(FileListCheckTest, LastMatchingAreaLineChoosesTheTemplate) {
  AreaTemplate("<@areaname(0,N)>\n", "*STUFF");
  AreaTemplate("", "OLD*");  // an empty template: the area's section is empty
  list().statistic_template.clear();
  ASSERT_TRUE(Write());
  // A template without markers is written once, after the area's records.
  EXPECT_EQ(Output(),
            "== New things ==\n\n<NEWSTUFF>\n"
            "[GONE]\nLOST.ZIP    offline \nKEPT.ZIP     \n[end]\n");
}

// Not even its comment blocks, which would stand in the list without a
// heading.
TEST_F(FileListCheckTest, AreaWithoutMatchingAreaLineHasNoSection) {
  // Only the mask changes, so the template at index 0 stays paired with its rule. NEWSTUFF and
  // OLDSTUFF now match no line.
  list().area_templates[0].mask = "GONE";
  list().statistic_template.clear();
  ASSERT_TRUE(Write());
  EXPECT_EQ(Output(), "[GONE]\nLOST.ZIP    offline \nKEPT.ZIP     \n[end]\n");
}

// Fixes the order of the outer parts: header, statistics, closing box, footer. The box has to be
// turned on, since the fixture leaves it off.
TEST_F(FileListCheckTest, ListWithoutAreaLinesWritesHeaderStatisticsBoxAndFooter) {
  list().area_templates.clear();
  tpl().areas.clear();
  list().no_closing_banner = false;
  tpl().header = Nodes("Header\n");
  tpl().footer = Nodes("Footer\n");
  ASSERT_TRUE(Write());
  EXPECT_EQ(Output(),
            "Header\nStats\nNEWSTUFF  3 1 0\nOLDSTUFF  1 0 0\nEMPTY     0 0 0\n"
            "GONE      2 0 1\nTotal 6\n" +
                ClosingBoxText() + "Footer\n");
}

TEST_F(FileListCheckTest, StatisticsWithNoAreaCountedWriteNothing) {
  list().area_checks = {{"*", kAreaCheckAge}};
  list().file_ages.clear();
  list().file_ages = {{"*", 1}};
  list().area_templates.clear();
  ASSERT_TRUE(Write());
  EXPECT_EQ(Output(), "");
}

// The run without the flag must not pause at all. With it, the four areas give four pauses of 3
// while counting and four of 1 in the area pass, EMPTY included.
TEST_F(FileListCheckTest, SlowSwitchPausesPerAreaInBothPasses) {
  ASSERT_TRUE(Write());
  EXPECT_EQ(platform_.sleeps(), std::vector<int>{});
  config_.options.flags |= kOptSlow;
  ASSERT_TRUE(Write());
  EXPECT_EQ(platform_.sleeps(), (std::vector<int>{3, 3, 3, 3, 1, 1, 1, 1}));
}

TEST_F(FileListTest, CommentLinesAreCopiedAsTheyAre) {
  FileArea& a = AddArea("A");
  AddComment(a, {"", "  *** Section ***", "-------"});
  AddFile(a, "X.ZIP", 1, kToday);
  AreaTemplate("@begin@\n@filename(0)\n@end@\n");
  ASSERT_TRUE(Write());
  EXPECT_EQ(Output(), "\n  *** Section ***\n-------\nX.ZIP\n");
}

// --- closing box, NO_COPYRIGHT ---

TEST_F(FileListTest, ClosingBoxBytes) {
  // Each row is a space, a border character, 74 columns and another border character: 77 bytes, or
  // 78 with the line end. The text is padded to 74 so that the right border lines up.
  std::string top = " \xD5" + std::string(74, '\xCD') + "\xB8\n";
  std::string text = "  List created by Korvexium v1.09a filelist maker";
  std::string middle = " \xB3" + text + std::string(74 - text.size(), ' ') + "\xB3\n";
  std::string bottom = " \xD4" + std::string(74, '\xCD') + "\xBE\n";
  EXPECT_EQ(ClosingBoxText(), "\n" + top + middle + bottom + "\n");
  EXPECT_EQ(middle.size(), 78u);

  list().no_closing_banner = false;
  tpl().footer = Nodes("Footer\n");
  ASSERT_TRUE(Write());
  // substr(0, 77) cuts off the '\n' of each row so that "\r\n" can take its place. The raw file is
  // compared here, because Output() would hide the line ends.
  EXPECT_EQ(platform_.Content("lists/LIST.TXT"), "\r\n" + top.substr(0, 77) + "\r\n" +
                                                     middle.substr(0, 77) + "\r\n" +
                                                     bottom.substr(0, 77) + "\r\n\r\nFooter\r\n");
}

TEST_F(FileListTest, NoCopyrightEndsWithTheFooter) {
  list().no_closing_banner = true;
  tpl().footer = Nodes("Footer\n");
  ASSERT_TRUE(Write());
  EXPECT_EQ(Output(), "Footer\n");
}

// --- writing safely ---

TEST_F(FileListTest, OldListStaysWholeUntilTheNewOneIsComplete) {
  platform_.AddFile("lists/LIST.TXT", "old list\r\n");
  FileArea& a = AddArea("A");
  AddFile(a, "X.ZIP", 1, kToday);
  AreaTemplate("@filename(0)\n");
  std::vector<std::string> seen;
  // Looks at the finished name on every progress call. With one area there are three: at the
  // start, before area A, and at 100, which comes only after the new list has taken over the name.
  screen_.on_progress = [&] { seen.push_back(platform_.Content("lists/LIST.TXT").value_or("")); };
  ASSERT_TRUE(Write());
  // Every look while the list was written found the old one.
  EXPECT_EQ(seen, (std::vector<std::string>{"old list\r\n", "old list\r\n", "X.ZIP\r\n"}));
  EXPECT_FALSE(platform_.HasFile("lists/LIST.TXT.$$$"));
}

// The list is written under a temporary name, and a failure there must leave the old list
// untouched, remove the temporary file and log exactly one error.
TEST_F(FileListTest, FailedWriteLeavesTheOldList) {
  platform_.AddFile("lists/LIST.TXT", "old list\r\n");
  FileArea& a = AddArea("A");
  AddFile(a, "X.ZIP", 1, kToday);
  AreaTemplate("@filename(0)\n");
  platform_.FailWrites("lists/LIST.TXT.$$$");
  EXPECT_FALSE(Write());
  EXPECT_EQ(platform_.Content("lists/LIST.TXT"), "old list\r\n");
  EXPECT_FALSE(platform_.HasFile("lists/LIST.TXT.$$$"));
  std::vector<LogLine> lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].module, kModWriteLst);
  EXPECT_EQ(lines[0].level, kLevelError);
  // Only the start is compared; the reason after the colon is left open.
  EXPECT_TRUE(lines[0].text.starts_with("  write error on lists/LIST.TXT.$$$: ")) << lines[0].text;
}

// Everything is written and only the last step fails. The complete temporary file must still be
// removed, and the old list keeps its content.
TEST_F(FileListTest, FailedRenameLeavesTheOldList) {
  platform_.AddFile("lists/LIST.TXT", "old list\r\n");
  platform_.FailRename("lists/LIST.TXT");
  EXPECT_FALSE(Write());
  EXPECT_EQ(platform_.Content("lists/LIST.TXT"), "old list\r\n");
  EXPECT_FALSE(platform_.HasFile("lists/LIST.TXT.$$$"));
  EXPECT_EQ(LogLines(),
            (std::vector<LogLine>{{kModWriteLst, kLevelError,
                                   "  cannot rename lists/LIST.TXT.$$$ to lists/LIST.TXT"}}));
}

// The temporary file cannot be opened, so not even the header may reach the final name.
TEST_F(FileListTest, ListThatCannotBeCreatedWritesNothing) {
  platform_.FailOpenWrite("lists/LIST.TXT.$$$");
  tpl().header = Nodes("Header\n");
  EXPECT_FALSE(Write());
  EXPECT_FALSE(platform_.HasFile("lists/LIST.TXT"));
  EXPECT_EQ(LogLines(), (std::vector<LogLine>{
                            {kModWriteLst, kLevelError, "  cannot create lists/LIST.TXT.$$$"}}));
  // Totals are shown, the progress set to 0 and nothing else.
  EXPECT_EQ(screen_.calls.back(), "progress 0");
}

// The leftover is overwritten from the start, not appended to, and is gone once the list has its
// final name.
TEST_F(FileListTest, TemporaryFileLeftByAnEarlierRunIsReplaced) {
  platform_.AddFile("lists/LIST.TXT.$$$", "half a list");
  tpl().header = Nodes("Header\n");
  ASSERT_TRUE(Write());
  EXPECT_EQ(Output(), "Header\n");
  EXPECT_FALSE(platform_.HasFile("lists/LIST.TXT.$$$"));
}

// Only list 0 exists. The index is checked before anything else happens, so not even the zero
// totals reach the screen.
TEST_F(FileListTest, ListIndexOutOfRangeWritesNothing) {
  EXPECT_FALSE(
      WriteFileList({platform_, config_, table_, kTodayNumber, templates_, "", screen_}, 1));
  EXPECT_TRUE(screen_.calls.empty());
}

// --- template names of the configuration ---

TEST_F(FileListTest, TemplateNamesFollowTheListBlocks) {
  list().header_template = "H.TPL";
  list().area_templates = {{"A1.TPL", "*"}, {"A2.TPL", "UTIL*"}};
  list().statistic_template = "S.TPL";
  list().footer_template = "F.TPL";
  ListDef second;
  second.output_file = "NEW.TXT";
  // May move the lists in memory, so list() is not kept across this line.
  config_.lists.push_back(second);
  std::vector<ListTemplateNames> names = ListTemplateNamesOf(config_);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].output_file, "lists/LIST.TXT");
  EXPECT_EQ(names[0].header, "H.TPL");
  // Names keep the order of the area lines, and the masks are left out. Templates loaded in this
  // order match their rules by index.
  EXPECT_EQ(names[0].areas, (std::vector<std::string>{"A1.TPL", "A2.TPL"}));
  EXPECT_EQ(names[0].statistic, "S.TPL");
  EXPECT_EQ(names[0].footer, "F.TPL");
  EXPECT_EQ(names[1].output_file, "NEW.TXT");
  EXPECT_TRUE(names[1].areas.empty());
}

}  // namespace

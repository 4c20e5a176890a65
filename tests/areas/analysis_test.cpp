/*
 * Checks how analysing an area pairs the names in its list with the files in its directory, what
 * is written back, and when a later run may reuse stored records. The fixture keeps one area and
 * one context on an in-memory platform; a test sets up files and list text, calls AnalyseArea,
 * then compares records, totals and the rewritten list. The written list is the input of the next
 * call, so tests that analyse twice depend on the order of their steps. The parameterised suites
 * carry a first run through the file database into a second, and the scan tests drive two areas
 * together.
 */
#include "areas/analysis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/platform_posix.h"
#include "base/run_failure.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace {

// The listing order of the fake is by name; entries become the area's list
// newest first, as a scan builds it.
class AnalysisTest : public ::testing::Test {
 protected:
  AnalysisTest() : ctx_(platform_, config_, tally_, screen_) {
    ResetConfig(config_);
    // The list and its backup lie in the download directory themselves; this mask keeps them out
    // of the records, where they would otherwise show up as unlisted files.
    config_.files_ignore = {"FILES.*"};
    platform_.SetNow(LocalTime{2024, 1, 15, 12, 0, 0});
    area_.full_tag = "UTIL.DOS";
    area_.description = "DOS utilities";
    area_.download_path = "/files/dos/";
    area_.list_path = "/files/dos/FILES.BBS";
    // Taken from the fake clock, so it has to follow SetNow; the check for files dated today
    // depends on it.
    ctx_.today_number = TodayNumberOf(platform_.Now());
    ctx_.update_mode = true;
  }

  // Files made here hold the 4 bytes "data" and are dated 2020, long before the fake today of
  // 2024-01-15. When such a file comes out fresh, the reason is that the list lacks it, not its
  // date.
  void Dir(std::vector<std::string> names) {
    for (const auto& n : names) platform_.AddFile("/files/dos/" + n, "data", old_);
  }
  void List(const std::string& text) { platform_.AddFile("/files/dos/FILES.BBS", text); }

  // Flattens the records into strings that can be compared in one go: the name, then "(off)", then
  // "(fresh)". Other flags, such as RecOlder, do not appear and need a check of their own.
  std::vector<std::string> Records() {
    std::vector<std::string> out;
    for (const FileRecord& r : area_.records) {
      std::string s(r.name.view());
      if (IsOffline(r)) s += "(off)";
      if (r.flags & RecFresh) s += "(fresh)";
      out.push_back(s);
    }
    return out;
  }
  // The area of the fixture, as a new run reads it from the configuration.
  FileArea FreshArea() {
    // Just the four configured fields are copied. Records, flags and the stored or refused marks
    // of an earlier run stay behind, so a second run cannot pass on leftovers.
    FileArea area;
    area.full_tag = area_.full_tag;
    area.description = area_.description;
    area.download_path = area_.download_path;
    area.list_path = area_.list_path;
    return area;
  }
  // A missing list reads as an empty string here, so this helper cannot tell the two apart.
  std::string Written() { return platform_.Content("/files/dos/FILES.BBS").value_or(""); }

  FakePlatform platform_;
  Config config_;
  MemoryTally tally_;
  StatusScreen screen_;
  // Built from the four members above it. Members are initialised in the order of declaration, so
  // moving this one up would hand it objects that are not constructed yet.
  AnalysisContext ctx_;
  FileArea area_;
  DosDateTime old_ = PackDosDateTime(LocalTime{2020, 5, 1, 10, 0, 0});
};

TEST_F(AnalysisTest, PairsMarksOfflineAndAppendsUnlisted) {
  Dir({"A.ZIP", "B.ZIP"});
  List("B.ZIP b\r\nC.ZIP c\r\n");
  AnalyseArea(ctx_, area_, nullptr);
  // B.ZIP is listed and on disk. C.ZIP is listed without a file, so it stays in its place as
  // offline. A.ZIP is on disk but not listed, so it goes to the end as fresh.
  EXPECT_EQ(Records(), (std::vector<std::string>{"B.ZIP", "C.ZIP(off)", "A.ZIP(fresh)"}));
  EXPECT_TRUE(area_.records.begin()->flags & RecOlder);
  // Three records but two files: the offline C.ZIP does not count.
  EXPECT_EQ(ctx_.totals.total_files, 2u);
  // The name is padded to 12 columns and a space comes before the text, so "b" lands in column 14.
  // A.ZIP has no text and its line ends right after the padding.
  EXPECT_EQ(Written(), "B.ZIP        b\r\nC.ZIP        c\r\nA.ZIP       \r\n");
}

TEST_F(AnalysisTest, NamesTheListCannotHoldAreIgnored) {
  // The space, the tab and the 18-character name each rule a file out. The bytes above 0x7F do
  // not, and they sort after "C", which puts that file first in the reversed order.
  Dir({"A B.ZIP", "C.ZIP", "TAB\tX.ZIP", "LONGER_THAN_12.ZIP", "\xE9T\xE9.ZIP"});
  List("");
  AnalyseArea(ctx_, area_, nullptr);
  EXPECT_EQ(Records(), (std::vector<std::string>{"\xE9T\xE9.ZIP(fresh)", "C.ZIP(fresh)"}));
  // What was written reads back as the same files.
  std::string first = Written();
  // Runs on the same area_ again, so it also shows that records of the earlier call do not pile up
  // in the list.
  AnalyseArea(ctx_, area_, nullptr);
  EXPECT_EQ(Written(), first);
}

TEST_F(AnalysisTest, SortFilesAndKillOffline) {
  Dir({"A.ZIP", "B.ZIP"});
  List("B.ZIP b\r\nC.ZIP c\r\n");
  area_.maint_flags = kMaintSortFiles;
  AnalyseArea(ctx_, area_, nullptr);
  // With a mark the offline record is not flagged, only sorted.
  EXPECT_EQ(Records(), (std::vector<std::string>{"A.ZIP(fresh)", "B.ZIP", "C.ZIP(off)"}));
  // The third record is C.ZIP. Records() has just shown it as "(off)", so IsOffline goes by more
  // than the RecOffline flag; code that tests the flag alone would miss this record.
  EXPECT_FALSE(std::next(area_.records.begin(), 2)->flags & RecOffline);

  area_.maint_flags = kMaintKillOffline;
  // The first run rewrote the list with A.ZIP in it. Putting the original text back makes A.ZIP
  // unlisted again for the second part.
  List("B.ZIP b\r\nC.ZIP c\r\n");
  AnalyseArea(ctx_, area_, nullptr);
  // The assignment above also switched sorting off, so the list order returns: B.ZIP first and the
  // unlisted A.ZIP last, with the offline C.ZIP dropped.
  EXPECT_EQ(Records(), (std::vector<std::string>{"B.ZIP", "A.ZIP(fresh)"}));
  EXPECT_EQ(ctx_.totals.removed_offline, 1u);
}

TEST_F(AnalysisTest, DuplicateListingAndCaseInsensitivePairing) {
  Dir({"B.ZIP"});
  List("b.zip first\r\nB.ZIP second\r\n");
  AnalyseArea(ctx_, area_, nullptr);
  // One file can satisfy one listing. The first line takes it, along with the spelling on disk,
  // and the second line finds nothing left and becomes offline.
  EXPECT_EQ(Records(), (std::vector<std::string>{"B.ZIP", "B.ZIP(off)"}));
}

TEST_F(AnalysisTest, FilesWhoseNamesDifferOnlyInCasePairWithOneListing) {
  Dir({"a.zip", "B.ZIP", "C.ZIP"});
  platform_.AddFile("/files/dos/b.zip", "the last in byte order", old_);
  List("C.ZIP first\r\nB.ZIP second\r\nb.zip third\r\n");
  AnalyseArea(ctx_, area_, nullptr);
  EXPECT_EQ(Records(), (std::vector<std::string>{"C.ZIP", "B.ZIP", "b.zip(off)", "a.zip(fresh)"}));
  // 22 is the length of the text stored under b.zip, against 4 for the files Dir makes, so the
  // record that got paired carries the size of that file.
  EXPECT_EQ(std::next(area_.records.begin())->size, 22u);
}

TEST_F(AnalysisTest, ListedNamesTakeTheDiskSpellingAndOfflineOnesKeepTheirs) {
  struct Row {
    const char* name;
    std::vector<std::string> dir;
    std::string list;
    std::vector<std::string> records;
    std::string written;
  } rows[] = {
      {"upper-case listing of a lower-case file",
       {"foo.zip"},
       "FOO.ZIP x\r\n",
       {"foo.zip"},
       "foo.zip      x\r\n"},
      {"lower-case listing of an upper-case file",
       {"FOO.ZIP"},
       "foo.zip x\r\n",
       {"FOO.ZIP"},
       "FOO.ZIP      x\r\n"},
      {"mixed case on both sides",
       {"ReadMe.Txt"},
       "README.TXT x\r\n",
       {"ReadMe.Txt"},
       "ReadMe.Txt   x\r\n"},
      {"offline record", {}, "Gone.Zip x\r\n", {"Gone.Zip(off)"}, "Gone.Zip     x\r\n"},
      {"new file", {"New.Zip"}, "", {"New.Zip(fresh)"}, "New.Zip     \r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Assigning in place empties the platform while ctx_ goes on using the same object. The clock
    // is lost with it and must be set again. area_ is not reset, so AnalyseArea has to rebuild its
    // records for each row.
    platform_ = FakePlatform();
    platform_.SetNow(LocalTime{2024, 1, 15, 12, 0, 0});
    Dir(row.dir);
    List(row.list);
    AnalyseArea(ctx_, area_, nullptr);
    EXPECT_EQ(Records(), row.records);
    EXPECT_EQ(Written(), row.written);
    // The next run reads what it wrote and changes nothing.
    AnalyseArea(ctx_, area_, nullptr);
    EXPECT_EQ(Written(), row.written);
  }
}

TEST_F(AnalysisTest, UnlistedFilesFollowInReverseListingOrder) {
  Dir({"C.ZIP", "D.ZIP"});
  List("");
  AnalyseArea(ctx_, area_, nullptr);
  // Both files carry the same date, so the order cannot come from their dates; it is the name
  // order turned round.
  EXPECT_EQ(Records(), (std::vector<std::string>{"D.ZIP(fresh)", "C.ZIP(fresh)"}));
}

TEST_F(AnalysisTest, NoNewAreaIsNotWrittenAndNoBbsNeedsWriteBbs) {
  Dir({"A.ZIP"});
  List("OLD.ZIP x\r\n");
  area_.type_flags = kTypeNoNew;
  AnalyseArea(ctx_, area_, nullptr);
  // A.ZIP is unlisted and OLD.ZIP has no file, which would normally change the list. The text
  // stays as it was, down to the missing padding.
  EXPECT_EQ(Written(), "OLD.ZIP x\r\n");

  area_.type_flags = 0;
  config_.options.flags |= kOptNoBbs;
  AnalyseArea(ctx_, area_, nullptr);
  EXPECT_EQ(Written(), "OLD.ZIP x\r\n");
  // The flag of the area outweighs the global kOptNoBbs, which is still set at this point.
  area_.maint_flags = kMaintWriteBbs;
  AnalyseArea(ctx_, area_, nullptr);
  EXPECT_NE(Written(), "OLD.ZIP x\r\n");
}

TEST_F(AnalysisTest, FileDatedTodayIsFreshEvenWhenListed) {
  platform_.AddFile("/files/dos/NEW.ZIP", "x", PackDosDateTime(platform_.Now()));
  List("NEW.ZIP listed\r\n");
  AnalyseArea(ctx_, area_, nullptr);
  // NEW.ZIP is already listed, so its date, equal to the fake today, is what makes it fresh. It
  // counts as a new file as well.
  EXPECT_EQ(Records(), (std::vector<std::string>{"NEW.ZIP(fresh)"}));
  EXPECT_EQ(ctx_.totals.new_files, 1u);
}

TEST_F(AnalysisTest, QuickSkipsDescriptionsAndTheHookSeesTheRecordCount) {
  Dir({"A.ZIP"});
  List("-- head\r\nB.ZIP b\r\n");
  uint32_t seen = 0;
  ctx_.describe = [&](AnalysisContext&, FileArea&, uint32_t count) { seen = count; };
  AnalyseArea(ctx_, area_, nullptr);
  // The heading line has a record of its own: "-- head", the offline B.ZIP and the appended A.ZIP
  // make 3.
  EXPECT_EQ(seen, 3u);
  // Cleared because the first run left 3 in it; a 0 afterwards then means that the hook was not
  // called.
  seen = 0;
  config_.options.flags |= kOptQuick;
  AnalyseArea(ctx_, area_, nullptr);
  EXPECT_EQ(seen, 0u);
}

TEST_F(AnalysisTest, LaterWrapDefinitionWins) {
  WrapDef& first = config_.wrap_defs.emplace_back();
  first.masks = {"UTIL.*"};
  WrapDef& second = config_.wrap_defs.emplace_back();
  second.masks = {"/files/dos/"};
  List("");
  AnalyseArea(ctx_, area_, nullptr);
  // Both definitions match the area, the first through its tag and the second through its download
  // path, so the later one has to win by position.
  EXPECT_EQ(config_.current_wrap, &config_.wrap_defs[1]);
  EXPECT_EQ(config_.current_auto_uue, nullptr);
}

// A list that is there and was not read (a FIFO, a link off the board)
// would be replaced by one made without it: the area is left alone.
TEST_F(AnalysisTest, RefusedListLeavesTheAreaAsItIs) {
  Dir({"A.ZIP"});
  List("B.ZIP b\r\n");
  platform_.RefuseRead("/files/dos/FILES.BBS", "a FIFO, not a regular file");
  FailureRecord failures;
  SetActiveFailureRecord(&failures);
  AnalyseArea(ctx_, area_, nullptr);
  // The active record points at a local variable, so it is taken out again before that variable
  // goes out of scope.
  SetActiveFailureRecord(nullptr);
  EXPECT_TRUE(area_.records.empty());
  EXPECT_TRUE(area_.list_refused);
  EXPECT_TRUE(ctx_.read_refused);
  // A refused read and a failed write are reported apart: nothing was attempted on the list, which
  // is also why no FILES.BAK appears.
  EXPECT_FALSE(ctx_.write_failed);
  EXPECT_EQ(Written(), "B.ZIP b\r\n");
  EXPECT_FALSE(platform_.HasFile("/files/dos/FILES.BAK"));
  EXPECT_EQ(failures.Take(), (std::vector<RunFailure>{{FailedAction::kRead, "/files/dos/FILES.BBS",
                                                       "a FIFO, not a regular file"}}));
}

TEST_F(AnalysisTest, MissingListIsNoRefusal) {
  Dir({"A.ZIP"});
  // List() was not called, so there is no list at all. That counts as an empty one, and the run
  // creates it.
  AnalyseArea(ctx_, area_, nullptr);
  EXPECT_FALSE(ctx_.read_refused);
  EXPECT_EQ(Written(), "A.ZIP       \r\n");
}

TEST(ScanTest, FileListReadsEverythingBeforeWritingAndUpdateMatchesNames) {
  FakePlatform platform;
  Config config;
  ResetConfig(config);
  MemoryTally tally;
  StatusScreen screen;
  AnalysisContext ctx(platform, config, tally, screen);
  config.files_ignore = {"FILES.*"};
  FileArea a, b;
  a.full_tag = "UTIL.DOS";
  a.download_path = "C:\\FILES\\DOS\\";
  a.list_path = "C:\\FILES\\DOS\\FILES.BBS";
  b.full_tag = "GAMES";
  b.download_path = "C:\\FILES\\GAMES\\";
  b.list_path = "C:\\FILES\\GAMES\\FILES.BBS";
  platform.AddFile("C:\\FILES\\DOS\\FILES.BBS", "X.ZIP x\r\n");
  platform.AddFile("C:\\FILES\\DOS\\LONGFILENAME.TXT", "");
  platform.AddFile("C:\\FILES\\DOS\\A.ZIP", "");
  // The directory exists but holds no list. The backup still gets an entry for the area, with no
  // bytes.
  platform.AddDirectory("C:\\FILES\\GAMES");
  std::vector<std::string> backed_up;
  ctx.write_backup = [&](const std::vector<ListImage>& images) {
    for (const ListImage& i : images) backed_up.push_back(i.list_path + "=" + i.bytes);
    return true;
  };
  ASSERT_TRUE(ScanAllAreas(ctx, {&a, &b}));
  // Both lists arrive in one call, and the first still has its unpadded text "X.ZIP x". The images
  // were therefore taken before any list was rewritten.
  EXPECT_EQ(backed_up, (std::vector<std::string>{"C:\\FILES\\DOS\\FILES.BBS=X.ZIP x\r\n",
                                                 "C:\\FILES\\GAMES\\FILES.BBS="}));
  EXPECT_EQ(a.records.size(), 2u);  // X.ZIP offline, A.ZIP unlisted; the long name is left out

  int analysed = 0;
  // Emptying the list removes the lines the scan wrote, so A.ZIP is unlisted again when UPDATE
  // runs.
  platform.AddFile("C:\\FILES\\DOS\\FILES.BBS", "");
  UpdateAreas(ctx, {&a, &b}, {"UTIL.*", "C:\\FILES\\DOS\\", "NOPE"});
  for (const FileRecord& r : a.records) analysed += r.name == "A.ZIP";
  // Two of the three names match area a, one by tag and one by path, yet A.ZIP has a single
  // record.
  EXPECT_EQ(analysed, 1);
  EXPECT_TRUE(ctx.update_mode);
  // The names UPDATE reports as matching nothing: by tag or path, any case.
  EXPECT_EQ(NamesMatchingNoArea({&a, &b}, {"util.*", "c:\\files\\games\\", "NOPE", "G*S"}),
            (std::vector<std::string>{"NOPE"}));
  // With no areas to compare against, the name is handed back as unmatched.
  EXPECT_EQ(NamesMatchingNoArea({}, {"UTIL.*"}), (std::vector<std::string>{"UTIL.*"}));
}

struct StoredSizeRow {
  const char* name;
  uint64_t size;
  bool hit;  // the second run takes the area from the database
};

class AnalysisStoredSizeTest : public AnalysisTest,
                               public ::testing::WithParamInterface<StoredSizeRow> {};

// Two runs over an unchanged area with the file database: the stored record
// keeps 32 bits of the size, so the second run must not take an area whose
// file is larger.
TEST_P(AnalysisStoredSizeTest, AreaWithAFileTooBigToStoreIsAlwaysAnalysed) {
  ctx_.update_mode = false;
  List("BIG.ISO disc image\r\n");
  // The listing is set directly, so a file can claim 5 GiB without any content behind it.
  platform_.SetListing("/files/dos/", {DirEntry{.name = "BIG.ISO",
                                                .attributes = 0x20,
                                                .write_time = old_.time,
                                                .write_date = old_.date,
                                                .size = GetParam().size}});
  // A database is present but holds no areas, so the first run has to analyse the directory
  // itself.
  StoredAreas none;
  ctx_.database = &none;
  AnalyseArea(ctx_, area_, nullptr);
  ASSERT_EQ(area_.records.size(), 1u);
  EXPECT_EQ(area_.records.front().size, GetParam().size);
  ASSERT_TRUE(WriteFileDatabase(platform_, "files.dat", {&area_}));

  // The directory as the first run left it, with the list it wrote.
  std::vector<DirEntry> left = {DirEntry{.name = "BIG.ISO",
                                         .attributes = 0x20,
                                         .write_time = old_.time,
                                         .write_date = old_.date,
                                         .size = GetParam().size}};
  // A listing that was set by hand does not pick up files written later, so the list and its
  // backup are added with the sizes they have on the platform. Without them the second run could
  // miss for a reason that has nothing to do with the size of BIG.ISO.
  for (const char* name : {"FILES.BBS", "FILES.Bak"}) {
    const std::string path = std::string("/files/dos/") + name;
    left.push_back(DirEntry{.name = name, .size = platform_.FileSize(path).value_or(0)});
  }
  platform_.SetListing("/files/dos/", left);
  FileDatabase db = LoadFileDatabase(platform_, "files.dat", tally_);
  ASSERT_EQ(db.areas.size(), 1u);
  // This points into db, which therefore has to outlive the second run.
  ctx_.database = &db.areas;
  FileArea second = FreshArea();
  AnalyseArea(ctx_, second, nullptr);
  EXPECT_EQ(second.records_stored, GetParam().hit);
  if (!GetParam().hit) {
    ASSERT_EQ(second.records.size(), 1u);
    // Cut to 32 bits, 4 GiB would come back as 0 and 5 GiB as 1 GiB. The full value here comes
    // from analysing the directory again.
    EXPECT_EQ(second.records.front().size, GetParam().size);
  }
}

// The limit lies between the second and third rows: 0xFFFFFFFF still fits the stored field, and 1
// << 32 is one more.
INSTANTIATE_TEST_SUITE_P(Sizes, AnalysisStoredSizeTest,
                         ::testing::Values(StoredSizeRow{"small", 1000, true},
                                           StoredSizeRow{"largest_32_bit", 0xFFFFFFFFu, true},
                                           StoredSizeRow{"four_gib", uint64_t{1} << 32, false},
                                           StoredSizeRow{"five_gib", uint64_t{5} << 30, false}),
                         [](const ::testing::TestParamInfo<StoredSizeRow>& info) {
                           // The name becomes part of the test name, where letters, digits and
                           // underscores are accepted, hence "four_gib" without a space.
                           return std::string(info.param.name);
                         });

struct RewriteRow {
  const char* name;
  bool scan;    // the FILELIST driver, else one area analysed on its own
  bool upload;  // a file arrives after the listing, before the write
  bool hit;     // the next run takes the area from the database
};

class AnalysisRewriteTest : public AnalysisTest, public ::testing::WithParamInterface<RewriteRow> {
 protected:
  void Run(FileArea& area) {
    if (GetParam().scan) {
      // A failing ASSERT leaves this helper but not the test that called it, and it needs a
      // function returning void.
      ASSERT_TRUE(ScanAllAreas(ctx_, {&area}));
    } else {
      AnalyseArea(ctx_, area, nullptr);
    }
  }
};

// The database keeps the signature of the directory as a run that wrote the
// list leaves it: the next run over an untouched area is a hit, and a file
// that came while the area was analysed is still news to it.
TEST_P(AnalysisRewriteTest, AreaLeftAsWrittenIsAHitNextRun) {
  const RewriteRow& row = GetParam();
  ctx_.update_mode = false;
  ctx_.write_backup = [](const std::vector<ListImage>&) { return true; };
  Dir({"A.ZIP", "B.ZIP"});
  List("A.ZIP old text\r\n");
  platform_.AddFile("/files/dos/FILES.Bak", "older");
  // The hook runs after the directory was listed and before the list is written, which is the
  // moment a late upload has to hit.
  ctx_.describe = [&](AnalysisContext&, FileArea&, uint32_t) {
    if (row.upload) platform_.AddFile("/files/dos/C.ZIP", "late", old_);
  };
  StoredAreas none;
  ctx_.database = &none;
  FileArea first = FreshArea();
  Run(first);
  EXPECT_FALSE(first.records_stored);
  // The old backup text "older" is gone and the previous list is in its place, which proves that
  // the run did rewrite the list.
  EXPECT_EQ(platform_.Content("/files/dos/FILES.Bak"), "A.ZIP old text\r\n");
  ASSERT_TRUE(WriteFileDatabase(platform_, "files.dat", {&first}));

  // Removed so that the second run does not upload C.ZIP itself; a miss must come from what the
  // first run left.
  ctx_.describe = nullptr;
  FileDatabase db = LoadFileDatabase(platform_, "files.dat", tally_);
  ctx_.database = &db.areas;
  FileArea second = FreshArea();
  Run(second);
  EXPECT_EQ(second.records_stored, row.hit);
}

// The expected hit is the opposite of the upload in all four rows; going through the scan or
// through a single area makes no difference.
INSTANTIATE_TEST_SUITE_P(
    Runs, AnalysisRewriteTest,
    ::testing::Values(RewriteRow{"scan", true, false, true},
                      RewriteRow{"single", false, false, true},
                      RewriteRow{"scan_upload", true, true, false},
                      RewriteRow{"single_upload", false, true, false}),
    [](const ::testing::TestParamInfo<RewriteRow>& info) { return std::string(info.param.name); });

// The backup keeps a refused list empty, as any list not read, and RESTORE
// passes over empty entries.
TEST(ScanTest, RefusedListIsBackedUpEmptyAndNotAnalysed) {
  FakePlatform platform;
  Config config;
  ResetConfig(config);
  MemoryTally tally;
  StatusScreen screen;
  AnalysisContext ctx(platform, config, tally, screen);
  config.files_ignore = {"FILES.*"};
  FileArea a, b;
  a.full_tag = "UTIL.DOS";
  a.download_path = "/files/dos/";
  a.list_path = "/files/dos/FILES.BBS";
  b.full_tag = "GAMES";
  b.download_path = "/files/games/";
  b.list_path = "/files/games/FILES.BBS";
  platform.AddFile("/files/dos/FILES.BBS", "X.ZIP x\r\n");
  platform.AddFile("/files/dos/A.ZIP", "");
  platform.AddFile("/files/games/FILES.BBS", "G.ZIP g\r\n");
  platform.AddFile("/files/games/G.ZIP", "");
  platform.RefuseRead("/files/dos/FILES.BBS", "symbolic link to /root/secret outside the board");
  std::vector<std::string> backed_up;
  ctx.write_backup = [&](const std::vector<ListImage>& images) {
    for (const ListImage& i : images)
      backed_up.push_back(i.list_path + (i.refused ? " refused" : ""));
    return true;
  };
  // A refused list does not make the scan as a whole fail; the mark on the area and the one on the
  // context tell of it.
  ASSERT_TRUE(ScanAllAreas(ctx, {&a, &b}));
  EXPECT_EQ(backed_up,
            (std::vector<std::string>{"/files/dos/FILES.BBS refused", "/files/games/FILES.BBS"}));
  EXPECT_TRUE(ctx.read_refused);
  EXPECT_TRUE(a.list_refused);
  EXPECT_TRUE(a.records.empty());
  EXPECT_EQ(platform.Content("/files/dos/FILES.BBS"), "X.ZIP x\r\n");
  EXPECT_FALSE(b.list_refused);
  // The scan went on to the second area after the refusal, and G.ZIP was paired with its listing.
  EXPECT_EQ(b.records.size(), 1u);
}

// The real platform, counting the listings asked for by directory.
class CountingPosixPlatform : public PosixPlatform {
 public:
  std::optional<std::vector<DirEntry>> ListDirectory(std::string_view dir) override {
    ++listings[std::string(dir)];
    return PosixPlatform::ListDirectory(dir);
  }
  std::map<std::string, int> listings;
};

// Needs a real disk: the case lookups of the writer are the real platform's.
// Each directory is listed once, by the scan, and writing a list beside its
// backup (a case variant on disk in one area, none yet in the other) looks
// its names up in that listing.
TEST(ScanTest, FileListListsEachDirectoryOnce) {
  ScopedTempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  auto write = [](const std::string& path, const std::string& content) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the scan starts.
    std::ofstream(path, std::ios::binary) << content;
  };
  const std::string dos = tmp.path() + "/dos/", games = tmp.path() + "/games/";
  std::filesystem::create_directories(dos);
  std::filesystem::create_directories(games);
  write(dos + "FILES.BBS", "A.ZIP a\r\n");
  write(dos + "files.bak", "old backup");
  write(dos + "A.ZIP", "");
  write(dos + "NEW.ZIP", "");
  write(games + "FILES.BBS", "G.ZIP        g\r\n");
  write(games + "G.ZIP", "");

  CountingPosixPlatform platform;
  Config config;
  ResetConfig(config);
  config.files_ignore = {"FILES.*"};
  MemoryTally tally;
  StatusScreen screen;
  AnalysisContext ctx(platform, config, tally, screen);
  ctx.write_backup = [](const std::vector<ListImage>&) { return true; };
  FileArea a, b;
  a.full_tag = "UTIL.DOS";
  a.download_path = dos;
  a.list_path = dos + "FILES.BBS";
  b.full_tag = "GAMES";
  b.download_path = games;
  b.list_path = games + "FILES.BBS";
  ASSERT_TRUE(ScanAllAreas(ctx, {&a, &b}));
  EXPECT_FALSE(ctx.write_failed);

  std::optional<std::string> backup = ReadWholeFile(platform, dos + "files.bak");
  EXPECT_EQ(backup, "A.ZIP a\r\n");
  EXPECT_NE(ReadWholeFile(platform, dos + "FILES.BBS"), "A.ZIP a\r\n");
  // The backup went into the existing files.bak, and no second file appeared under the other
  // spelling. This needs a disk that distinguishes case; elsewhere the name would find files.bak.
  EXPECT_FALSE(std::filesystem::exists(dos + "FILES.Bak"));
  EXPECT_EQ(ReadWholeFile(platform, games + "FILES.Bak"), "G.ZIP        g\r\n");
  // Comparing the whole map also rules out a listing of some other directory.
  EXPECT_EQ(platform.listings, (std::map<std::string, int>{{dos, 1}, {games, 1}}));
  EXPECT_EQ(platform.case_lookup_listings(), 0);
}

}  // namespace

/*
 * Checks that a set of file lists can be saved in one backup database and brought back byte for
 * byte. WriteBackupDatabase turns path and content pairs into "KB!K", a count, fixed-size entries
 * and the contents end to end; it goes through a .tmp file and moves earlier databases up to .1,
 * .2 and so on. RestoreBackup parses the whole file first and changes no list if it is damaged,
 * but then handles the lists one by one, so a failed list does not stop the others. Faults are
 * injected through FakePlatform; one test uses a real directory.
 */
#include "areas/backup_database.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/platform_posix.h"
#include "base/run_failure.h"
#include "database_test_util.h"
#include "support/fake_platform.h"
#include "support/le_bytes.h"
#include "support/temp_dir.h"

namespace {

std::string Le32(uint32_t v) { return Le32Bytes(v); }

// One 254-byte entry as the format lays it out.
std::string Entry(const std::string& path, uint32_t size) {
  // The path is padded with NULs to 250 bytes, then comes the 4-byte little-endian size. A path of
  // 249 characters keeps one NUL as terminator; one of 250 leaves none.
  std::string e = path;
  e.resize(250, '\0');
  return e + Le32(size);
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class BackupDatabaseTest : public ::testing::Test {
 protected:
  // A good database of three areas: a list, a missing one, a list with CR LF.
  std::string ThreeAreaBackup() {
    // The database comes to 805 bytes: 8 for the header, 3 x 254 for the entries, 14 and 21 for
    // the two lists. /f/b has an entry but no file, so its size is 0. If the write fails, the
    // result is an empty string.
    platform_.AddFile("/f/a/FILES.BBS", "A.ZIP  first\r\n");
    platform_.AddFile("/f/c/FILES.BBS", "C.ZIP  third\r\n more\r\n");
    std::vector<BackupImage> images = {
        {"/f/a/FILES.BBS", "A.ZIP  first\r\n"},
        {"/f/b/FILES.BBS", ""},
        {"/f/c/FILES.BBS", "C.ZIP  third\r\n more\r\n"},
    };
    EXPECT_TRUE(WriteBackupDatabase(platform_, "backup.bbs", images));
    return platform_.Content("backup.bbs").value_or("");
  }

  FakePlatform platform_;
  DatabaseLogCapture log_;
};

TEST_F(BackupDatabaseTest, LayoutByteForByte) {
  // Paths are stored as given, backslashes and case included. The second image is empty: it has an
  // entry with size 0 and adds nothing after the first image's 4 bytes.
  std::vector<BackupImage> images = {{"C:\\FILES\\FILES.BBS", "AB\r\n"}, {"D:\\X\\files.bbs", ""}};
  ASSERT_TRUE(WriteBackupDatabase(platform_, "backup.bbs", images));
  std::string want = std::string("KB!K") + Le32(2) + Entry("C:\\FILES\\FILES.BBS", 4) +
                     Entry("D:\\X\\files.bbs", 0) + "AB\r\n";
  EXPECT_EQ(platform_.Content("backup.bbs"), want);
  EXPECT_FALSE(platform_.HasFile("backup.bbs.tmp"));
}

TEST_F(BackupDatabaseTest, NoAreasGiveTheHeaderAlone) {
  // No areas is a valid backup and not an error: 8 bytes, with a count of 0.
  ASSERT_TRUE(WriteBackupDatabase(platform_, "backup.bbs", {}));
  EXPECT_EQ(platform_.Content("backup.bbs"), std::string("KB!K") + Le32(0));
}

// 100, 0 (missing) and 250 bytes: 8 + 3 x 254 + 350 = 1120, and two files come back.
TEST_F(BackupDatabaseTest, ThreeAreasOf100MissingAnd250Bytes) {
  std::string a(100, 'a'), c(250, 'c');
  std::vector<BackupImage> images = {
      {"/a/FILES.BBS", a}, {"/b/FILES.BBS", ""}, {"/c/FILES.BBS", c}};
  ASSERT_TRUE(WriteBackupDatabase(platform_, "backup.bbs", images));
  EXPECT_EQ(platform_.Content("backup.bbs")->size(), 1120u);

  ASSERT_EQ(RestoreBackup(platform_, "backup.bbs"), RestoreResult::kRestored);
  EXPECT_EQ(platform_.Content("/a/FILES.BBS"), a);
  EXPECT_FALSE(platform_.HasFile("/b/FILES.BBS"));
  EXPECT_EQ(platform_.Content("/c/FILES.BBS"), c);
  EXPECT_EQ(log_.Lines(),
            (std::vector<std::string>{"4 WRITING: /a/FILES.BBS", "4 WRITING: /c/FILES.BBS"}));
}

TEST_F(BackupDatabaseTest, RestoreBringsBackEveryListByteIdentical) {
  std::string before_a = "A.ZIP  first\r\n";
  std::string before_c = "C.ZIP  third\r\n more\r\n";
  ThreeAreaBackup();
  // The run changes the lists; a size-0 entry's file appears meanwhile.
  platform_.AddFile("/f/a/FILES.BBS", "changed\r\n");
  platform_.AddFile("/f/b/FILES.BBS", "made later\r\n");
  platform_.AddFile("/f/c/FILES.BBS", "");

  ASSERT_EQ(RestoreBackup(platform_, "backup.bbs"), RestoreResult::kRestored);
  EXPECT_EQ(platform_.Content("/f/a/FILES.BBS"), before_a);
  // Size 0: neither emptied nor removed.
  EXPECT_EQ(platform_.Content("/f/b/FILES.BBS"), "made later\r\n");
  EXPECT_EQ(platform_.Content("/f/c/FILES.BBS"), before_c);
  // Lists are restored through a .tmp file next to them, and neither of these may be left behind.
  EXPECT_FALSE(platform_.HasFile("/f/a/FILES.BBS.tmp"));
  EXPECT_FALSE(platform_.HasFile("/f/c/FILES.BBS.tmp"));
}

TEST_F(BackupDatabaseTest, PathOf249CharactersFitsAnd250IsRefused) {
  // 249 characters plus the terminating NUL fill the 250-byte path field exactly.
  std::string fits(249, 'p');
  ASSERT_TRUE(WriteBackupDatabase(platform_, "backup.bbs", std::vector<BackupImage>{{fits, "x"}}));
  std::string old = *platform_.Content("backup.bbs");
  ParsedBackup parsed = ParseBackupDatabase(old);
  ASSERT_EQ(parsed.damage, BackupDamage::kNone);
  EXPECT_EQ(parsed.entries.at(0).list_path, fits);

  std::string too_long(250, 'q');
  // The first image is fine, but one path that does not fit refuses the whole write and leaves the
  // old database as it was.
  std::vector<BackupImage> images = {{"/a/FILES.BBS", "a"}, {too_long, "y"}};
  EXPECT_FALSE(WriteBackupDatabase(platform_, "backup.bbs", images));
  EXPECT_EQ(platform_.Content("backup.bbs"), old);
  EXPECT_FALSE(platform_.HasFile("backup.bbs.tmp"));
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{
                              "1   files.bbs path of 250 characters does not fit the backup "
                              "database (at most 249): " +
                              too_long}));
}

TEST_F(BackupDatabaseTest, FailedWriteKeepsTheOldDatabase) {
  platform_.AddFile("backup.bbs", "old backup");
  // The fault hits the temporary file, so backup.bbs itself is still untouched; the unfinished
  // .tmp must be removed.
  platform_.FailWrites("backup.bbs.tmp");
  std::vector<BackupImage> images = {{"/a/FILES.BBS", "new"}};
  EXPECT_FALSE(WriteBackupDatabase(platform_, "backup.bbs", images));
  EXPECT_EQ(platform_.Content("backup.bbs"), "old backup");
  EXPECT_FALSE(platform_.HasFile("backup.bbs.tmp"));
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{
                              "1 unable to write backup database: 'backup.bbs' (write error)"}));
}

TEST_F(BackupDatabaseTest, FailedRenameKeepsTheOldDatabase) {
  platform_.AddFile("backup.bbs", "old backup");
  // Fails at the last step: the temporary file is complete but cannot take the name backup.bbs. It
  // is removed and the old database stays.
  platform_.FailRename("backup.bbs");
  EXPECT_FALSE(WriteBackupDatabase(platform_, "backup.bbs", {}));
  EXPECT_EQ(platform_.Content("backup.bbs"), "old backup");
  EXPECT_FALSE(platform_.HasFile("backup.bbs.tmp"));
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{
                              "1 unable to write backup database: 'backup.bbs' (temporary file "
                              "cannot be renamed into place)"}));
}

// Night K's backup holds one list with K in it.
std::vector<BackupImage> Night(int k, std::string& bytes) {
  // The text is put into the caller's string so that it outlives this call even if the image
  // merely refers to it. The caller must keep bytes unchanged until the write is done.
  bytes = "night " + std::to_string(k) + "\r\n";
  return {{"/a/FILES.BBS", bytes}};
}

std::string NightDatabase(int k) {
  // Built by hand from the layout and not with the writer, so Generations compares against
  // independent bytes. For night 3 the list is "night 3" plus CR LF, 9 bytes.
  std::string list = "night " + std::to_string(k) + "\r\n";
  return std::string("KB!K") + Le32(1) + Entry("/a/FILES.BBS", static_cast<uint32_t>(list.size())) +
         list;
}

// backup.bbs, then backup.bbs.1 and up to .LAST: the night each holds, 0
// where there is no such file.
std::vector<int> Generations(const FakePlatform& platform, unsigned last) {
  std::vector<int> nights;
  for (unsigned g = 0; g <= last; ++g) {
    std::string name = g == 0 ? "backup.bbs" : BackupGenerationName("backup.bbs", g);
    std::optional<std::string> bytes = platform.Content(name);
    int night = 0;
    // Tries nights 1 to 19, which covers the ten nights written below; a missing file skips the
    // loop and stays 0.
    for (int k = 1; bytes && k < 20; ++k) {
      if (*bytes == NightDatabase(k)) night = k;
    }
    if (bytes && night == 0) night = -1;  // neither absent nor a whole night
    nights.push_back(night);
  }
  return nights;
}

TEST_F(BackupDatabaseTest, EachNightMovesTheEarlierOnesUpAndTheOldestGoes) {
  // With 3 generations, ten nights leave 10, 9, 8 and 7; the closing 0 shows that nothing was kept
  // past .3. With 0 generations just the newest remains.
  struct Row {
    unsigned generations;
    std::vector<int> after_ten_nights;  // backup.bbs, .1, ... one past the last kept
  } rows[] = {
      {0, {10, 0}},
      {1, {10, 9, 0}},
      {3, {10, 9, 8, 7, 0}},
      {7, {10, 9, 8, 7, 6, 5, 4, 3, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.generations);
    FakePlatform platform;
    std::string bytes;
    for (int k = 1; k <= 10; ++k) {
      ASSERT_TRUE(WriteBackupDatabase(platform, "backup.bbs", Night(k, bytes), row.generations));
      // Looks at the state before the slots fill up: night 1 has moved to .1 and .2 does not exist
      // yet.
      if (k == 2 && row.generations > 0) {
        EXPECT_EQ(Generations(platform, 2), (std::vector<int>{2, 1, 0}));
      }
    }
    EXPECT_EQ(Generations(platform, row.generations + 1), row.after_ten_nights);
    EXPECT_FALSE(platform.HasFile("backup.bbs.tmp"));
  }
}

TEST_F(BackupDatabaseTest, UnchangedBytesMoveNoGeneration) {
  std::string bytes;
  ASSERT_TRUE(WriteBackupDatabase(platform_, "backup.bbs", Night(1, bytes), 7));
  ASSERT_TRUE(WriteBackupDatabase(platform_, "backup.bbs", Night(2, bytes), 7));
  // Same bytes as the write before: the call succeeds but shifts nothing. A shift here would give
  // 2, 2, 1, 0 and use up a generation for no new content.
  ASSERT_TRUE(WriteBackupDatabase(platform_, "backup.bbs", Night(2, bytes), 7));
  EXPECT_EQ(Generations(platform_, 3), (std::vector<int>{2, 1, 0, 0}));
}

// A gap (a generation removed by hand) moves up with the others.
TEST_F(BackupDatabaseTest, MissingGenerationsAreSkipped) {
  platform_.AddFile("backup.bbs", NightDatabase(3));
  platform_.AddFile("backup.bbs.2", NightDatabase(1));
  std::string bytes;
  // Night 1 goes from .2 to .3, the absent .1 leaves .2 empty, and night 3 becomes .1, so the gap
  // stays between the same neighbours.
  ASSERT_TRUE(WriteBackupDatabase(platform_, "backup.bbs", Night(4, bytes), 3));
  EXPECT_EQ(Generations(platform_, 4), (std::vector<int>{4, 3, 0, 1, 0}));
}

// A step that fails stops the rest: every generation stays whole, none is
// overwritten, and the newest database is not written.
TEST(BackupGenerationsTest, FailedStepLeavesEveryGenerationWhole) {
  // The rows follow the order of the steps: write the temporary file, remove .3, rename .2 to .3
  // and .1 to .2, link backup.bbs to .1, rename the new file into place. Working from the oldest
  // down means each target is free when it is needed. The link keeps backup.bbs in existence
  // throughout; if the last rename fails, night 4 stands under both names, which gives 4, 4, 3, 2.
  struct Row {
    const char* name;
    // FailRename and FailLink are given the target name, not the source.
    std::function<void(FakePlatform&)> fail;
    std::vector<int> after;  // backup.bbs, .1, .2, .3
    std::string log;
  } rows[] = {
      {"write",
       [](FakePlatform& p) { p.FailWrites("backup.bbs.tmp"); },
       {4, 3, 2, 1},
       "1 unable to write backup database: 'backup.bbs' (write error)"},
      {"remove the oldest",
       [](FakePlatform& p) { p.FailRemove("backup.bbs.3"); },
       {4, 3, 2, 1},
       "1 unable to remove oldest backup database: 'backup.bbs.3' (Permission denied)"},
      {"rename .2 to .3",
       [](FakePlatform& p) { p.FailRename("backup.bbs.3"); },
       {4, 3, 2, 0},
       "1 unable to keep backup database 'backup.bbs.2' as 'backup.bbs.3' (Permission denied)"},
      {"rename .1 to .2",
       [](FakePlatform& p) { p.FailRename("backup.bbs.2"); },
       {4, 3, 0, 2},
       "1 unable to keep backup database 'backup.bbs.1' as 'backup.bbs.2' (Permission denied)"},
      {"link to .1",
       [](FakePlatform& p) { p.FailLink("backup.bbs.1"); },
       {4, 0, 3, 2},
       "1 unable to keep backup database 'backup.bbs' as 'backup.bbs.1' (Permission denied)"},
      {"rename the new one",
       [](FakePlatform& p) { p.FailRename("backup.bbs"); },
       {4, 4, 3, 2},
       "1 unable to write backup database: 'backup.bbs' (temporary file cannot be renamed "
       "into place)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DatabaseLogCapture log;
    FakePlatform platform;
    for (int k = 1; k <= 4; ++k) {
      // Night 4 is the current database and nights 3, 2 and 1 sit in .1, .2 and .3, so the three
      // slots are full and the oldest has to go.
      std::string name = k == 4 ? "backup.bbs" : BackupGenerationName("backup.bbs", 4 - k);
      platform.AddFile(name, NightDatabase(k));
    }
    row.fail(platform);
    std::string bytes;
    EXPECT_FALSE(WriteBackupDatabase(platform, "backup.bbs", Night(5, bytes), 3));
    EXPECT_EQ(Generations(platform, 3), row.after);
    EXPECT_FALSE(platform.HasFile("backup.bbs.tmp"));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{row.log});
  }
}

TEST_F(BackupDatabaseTest, MissingDatabaseIsReported) {
  EXPECT_EQ(RestoreBackup(platform_, "old.bbs"), RestoreResult::kUnusable);
  EXPECT_EQ(log_.Lines(),
            (std::vector<std::string>{"0 unable to read backup database: 'old.bbs'"}));
}

// Cut at every length, the file is refused whole and nothing changes.
TEST_F(BackupDatabaseTest, TruncatedDatabaseRestoresNothing) {
  std::string good = ThreeAreaBackup();
  platform_.AddFile("/f/a/FILES.BBS", "now");
  platform_.AddFile("/f/c/FILES.BBS", "now");
  // Taken after both lists exist. The one extra file allowed below is cut.bbs itself, so no
  // restored list and no .tmp may have been added.
  const auto files_before = platform_.files().size();
  for (size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    platform_.AddFile("cut.bbs", good.substr(0, length));
    ASSERT_EQ(RestoreBackup(platform_, "cut.bbs"), RestoreResult::kUnusable);
    ASSERT_EQ(platform_.Content("/f/a/FILES.BBS"), "now");
    ASSERT_EQ(platform_.Content("/f/c/FILES.BBS"), "now");
    ASSERT_EQ(platform_.files().size(), files_before + 1);
  }
  // Each cut logs one line, so the index is the length of the cut. The header is incomplete up to
  // 7 bytes, the entries up to 769, and from 770 to 804 the images fall short of the sizes in the
  // entries.
  std::vector<std::string> lines = log_.Lines();
  ASSERT_EQ(lines.size(), good.size());
  EXPECT_EQ(lines[0],
            "0 backup database damaged, nothing restored: 'cut.bbs' (shorter than "
            "its 8-byte header)");
  EXPECT_EQ(lines[8],
            "0 backup database damaged, nothing restored: 'cut.bbs' (it ends inside "
            "its area entries)");
  EXPECT_EQ(lines.back(),
            "0 backup database damaged, nothing restored: 'cut.bbs' (its image "
            "sizes do not add up to its length)");
}

TEST_F(BackupDatabaseTest, DamagedDatabasesAreRefused) {
  const std::string path_a = "/f/a/FILES.BBS";
  const std::string head = std::string("KB!K") + Le32(1);
  // The rows' order matters, as the log is checked by index further down. The magic is judged as
  // soon as four bytes are there: "ABCDE" is bad magic, while "XY" and a bare "KB!K" are short
  // headers. In the last row the sizes add up to 0x100000001, which is 1 in 32 bits and would
  // match the single byte "a", so a 32-bit sum would accept the file.
  struct Row {
    const char* name;
    std::string bytes;
    BackupDamage want;
  } rows[] = {
      {"empty", "", BackupDamage::kShortHeader},
      {"magic only", "KB!K", BackupDamage::kShortHeader},
      {"wrong magic", std::string("KB!X") + Le32(0), BackupDamage::kBadMagic},
      {"wrong magic, short", "XY", BackupDamage::kShortHeader},
      {"wrong magic, no count", "ABCDE", BackupDamage::kBadMagic},
      {"count beyond the file", std::string("KB!K") + Le32(2) + Entry(path_a, 0),
       BackupDamage::kShortEntries},
      {"count 0xFFFFFFFF", std::string("KB!K") + Le32(0xFFFFFFFF) + Entry(path_a, 0),
       BackupDamage::kShortEntries},
      {"path without terminator", head + std::string(250, 'p') + Le32(0),
       BackupDamage::kUnterminatedPath},
      {"image shorter than its size", head + Entry(path_a, 5) + "abcd",
       BackupDamage::kSizeMismatch},
      {"bytes after the last image", head + Entry(path_a, 3) + "abcd", BackupDamage::kSizeMismatch},
      {"size 0xFFFFFFFF", head + Entry(path_a, 0xFFFFFFFF) + "a", BackupDamage::kSizeMismatch},
      {"sizes that wrap in 32 bits",
       std::string("KB!K") + Le32(2) + Entry(path_a, 0xFFFFFFFF) + Entry(path_a, 2) + "a",
       BackupDamage::kSizeMismatch},
  };
  platform_.AddFile(path_a, "kept");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ParsedBackup parsed = ParseBackupDatabase(row.bytes);
    EXPECT_EQ(parsed.damage, row.want);
    // A damage code comes without partial entries, so a caller cannot act on them by mistake.
    EXPECT_TRUE(parsed.entries.empty());
    platform_.AddFile("bad.bbs", row.bytes);
    EXPECT_EQ(RestoreBackup(platform_, "bad.bbs"), RestoreResult::kUnusable);
    EXPECT_EQ(platform_.Content(path_a), "kept");
  }
  // Index 2 is the row "wrong magic" and index 7 the row "path without terminator", as each row
  // adds one line to the log.
  EXPECT_EQ(log_.Lines().at(2),
            "0 backup database damaged, nothing restored: 'bad.bbs' (it does "
            "not begin with \"KB!K\")");
  EXPECT_EQ(log_.Lines().at(7),
            "0 backup database damaged, nothing restored: 'bad.bbs' (an area "
            "entry's path is not terminated)");
}

// A list not written fails the run, and is noted for standard error.
TEST_F(BackupDatabaseTest, ListThatCannotBeCreatedIsSkipped) {
  ThreeAreaBackup();
  platform_.FailOpenWrite("/f/a/FILES.BBS.tmp");
  platform_.AddFile("/f/a/FILES.BBS", "now a");
  platform_.AddFile("/f/c/FILES.BBS", "now c");
  FailureRecord record;
  SetActiveFailureRecord(&record);
  // kListNotWritten means that the database was good but a list failed; /f/c is still restored
  // after /f/a.
  EXPECT_EQ(RestoreBackup(platform_, "backup.bbs"), RestoreResult::kListNotWritten);
  // The record is a local, so it must be deactivated before it goes out of scope.
  SetActiveFailureRecord(nullptr);
  EXPECT_EQ(record.Take(), (std::vector<RunFailure>{
                               {FailedAction::kWrite, "/f/a/FILES.BBS", "Permission denied"}}));
  EXPECT_EQ(platform_.Content("/f/a/FILES.BBS"), "now a");
  EXPECT_EQ(platform_.Content("/f/c/FILES.BBS"), "C.ZIP  third\r\n more\r\n");
  EXPECT_EQ(log_.Lines(),
            (std::vector<std::string>{"4 WRITING: /f/a/FILES.BBS", "1   error opening file",
                                      "4 WRITING: /f/c/FILES.BBS"}));
}

TEST_F(BackupDatabaseTest, ListWithAWriteErrorKeepsItsOldContent) {
  ThreeAreaBackup();
  platform_.AddFile("/f/a/FILES.BBS", "now a");
  // Unlike a failed open, this fault comes once the .tmp file is being written, so there is
  // something to clean up.
  platform_.FailWrites("/f/a/FILES.BBS.tmp");
  FailureRecord record;
  SetActiveFailureRecord(&record);
  EXPECT_EQ(RestoreBackup(platform_, "backup.bbs"), RestoreResult::kListNotWritten);
  SetActiveFailureRecord(nullptr);
  EXPECT_EQ(record.Take().size(), 1u);
  EXPECT_EQ(platform_.Content("/f/a/FILES.BBS"), "now a");
  EXPECT_FALSE(platform_.HasFile("/f/a/FILES.BBS.tmp"));
  EXPECT_EQ(platform_.Content("/f/c/FILES.BBS"), "C.ZIP  third\r\n more\r\n");
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"4 WRITING: /f/a/FILES.BBS",
                                                    "1   error writing file: write error",
                                                    "4 WRITING: /f/c/FILES.BBS"}));
}

// On a real disk: lists whose directories are gone are logged, the others restored.
TEST(BackupDatabaseDiskTest, DirectoriesThatNoLongerExist) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  DatabaseLogCapture log;
  PosixPlatform platform;
  std::string kept = dir.Child("FILES.BBS");
  std::string gone1 = dir.Child("gone/FILES.BBS");
  std::string gone2 = dir.Child("also/gone/FILES.BBS");
  // The list that can be written stands between two that cannot, so the restore has to carry on
  // after a failure and meet a second one.
  std::vector<BackupImage> images = {{gone1, "1"}, {kept, "kept\r\n"}, {gone2, "2"}};
  std::string db = dir.Child("backup.bbs");
  // Saving succeeds although two of the listed directories are missing; they matter on restore,
  // which does not create them.
  ASSERT_TRUE(WriteBackupDatabase(platform, db, images));
  EXPECT_EQ(RestoreBackup(platform, db), RestoreResult::kListNotWritten);
  EXPECT_EQ(ReadHostFile(kept), "kept\r\n");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"4 WRITING: " + gone1, "1   error opening file",
                                                   "4 WRITING: " + kept, "4 WRITING: " + gone2,
                                                   "1   error opening file"}));
}

}  // namespace

/*
 * Checks how the area table is written to the file database and read back. WriteFileDatabase turns
 * areas and records into bytes, LoadFileDatabase and ParseFileDatabase turn bytes into stored
 * areas, and the records are then decoded or handed to an area still encoded. The tests pin the
 * byte layout, the refusal of cut or damaged data with its log message, and the replacement of an
 * old database through a temporary file. The last three use a real disk, where file size and the
 * memory held by the mapping matter; those before them run on a fake platform.
 */
#include "areas/file_database.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/platform_posix.h"
#include "database_test_util.h"
#include "support/fake_platform.h"
#include "support/le_bytes.h"
#include "support/resident.h"
#include "support/temp_dir.h"

namespace {

std::string Le16(uint16_t v) { return Le16Bytes(v); }
std::string Le32(uint32_t v) { return Le32Bytes(v); }
std::string Zeros(size_t n) { return std::string(n, '\0'); }

// Writes straight to disk, past the platform under test. Truncation matters where a loop reuses
// one path: a shorter row must not keep the tail of a longer one.
void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> Texts(const DescLines& lines) {
  std::vector<std::string> texts;
  for (const DescLine& line : lines) texts.push_back(line.text);
  return texts;
}

// Appends a record and returns it so that the caller can fill in the other fields. A name that
// does not fit the name field fails the test here.
FileRecord& AddRecord(FileArea& area, std::string_view name, std::vector<std::string> lines) {
  FileRecord& r = area.records.emplace_back();
  EXPECT_TRUE(r.name.Set(name));
  for (std::string& text : lines) r.lines.push_back({std::move(text)});
  return r;
}

class FileDatabaseTest : public ::testing::Test {
 protected:
  // Adds an area to the end of the table. Each area has its own allocation, so the references
  // handed out and the pointers in table_ stay valid while areas_ grows.
  FileArea& NewArea(std::string download_path) {
    auto area = std::make_unique<FileArea>();
    area->full_tag = "TAG" + std::to_string(areas_.size());
    area->name = area->full_tag;
    area->description = "Some area";
    // Must come before the move on the next line, which leaves download_path without a dependable
    // value.
    area->list_path = download_path + "FILES.BBS";
    area->download_path = std::move(download_path);
    table_.push_back(area.get());
    areas_.push_back(std::move(area));
    return *areas_.back();
  }

  // Two areas: one with a file and a comment block, one with no records.
  std::string SmallDatabase() {
    // The result is 433 bytes: the count, then 84 + 4 + 9 for this area and its path, 93 + 4 + 9 +
    // 4 + 9 for A.ZIP with its three lines, 93 + 4 + 17 for the comment block, and 84 + 4 + 11 for
    // the empty area. Other tests patch it by offset, so a change to a name, path or line here
    // shifts their positions.
    FileArea& a = NewArea("C:\\FILES\\");
    a.dir_signature = 77;
    FileRecord& f = AddRecord(a, "A.ZIP", {"first", "", "third"});
    f.size = 1000;
    f.flags = RecWeek1 | RecFresh;
    AddRecord(a, "-", {"-- comment --"});
    NewArea("/srv/empty/");
    EXPECT_TRUE(WriteFileDatabase(platform_, "files.dat", table_));
    return platform_.Content("files.dat").value_or("");
  }

  FakePlatform platform_;
  DatabaseLogCapture log_;
  std::vector<std::unique_ptr<FileArea>> areas_;
  // Borrowed pointers into areas_, in the order in which the areas are written.
  std::vector<FileArea*> table_;
  MemoryTally tally_;
};

// Gives each stored field a value of its own, so that a swapped, misplaced or wrongly sized field
// changes the bytes. The zero runs in the expected blocks are part of the format and must be
// written as zeros.
TEST_F(FileDatabaseTest, LayoutByteForByte) {
  FileArea& a = NewArea("C:\\FILES\\");
  a.type_flags = 0x0182;
  a.maint_flags = 0x0005;
  a.listed = 7;
  a.dir_signature = 0x11223344;
  a.list_size = 1234;
  a.list_date = 0x2A21;
  a.list_time = 0x6000;
  a.stat_files = 99;  // the slot gets the records actually written
  a.stat_bytes = 5;
  a.stat_new_files = 6;
  a.stat_new_bytes = 7;
  a.stat_offline = 8;
  FileRecord& r = AddRecord(a, "A.ZIP", {"Hello", ""});
  r.size = 0x01020304;
  r.day_number = 36000;
  r.write_time = 0x1234;
  r.write_date = 0x2A21;
  r.downloads = 3;
  r.day = 1;
  r.month = 2;
  r.year = 98;
  r.flags = 0x21;
  NewArea("/x/");
  ASSERT_TRUE(WriteFileDatabase(platform_, "files.dat", table_));

  // The record count sits at offset 64 of the block, after 24 + 2 + 2 + 4 + 20 + 4 + 4 + 2 + 2
  // bytes, and is 1 here although stat_files says 99.
  std::string area_block = Zeros(24) + Le16(0x0182) + Le16(0x0005) + Le32(7) + Zeros(20) +
                           Le32(0x11223344) + Le32(1234) + Le16(0x2A21) + Le16(0x6000) + Le32(1) +
                           Le32(5) + Le32(6) + Le32(7) + Le32(8);
  ASSERT_EQ(area_block.size(), 84u);
  // The name fills a field of 60 bytes, padded with zeros; the size follows at offset 60 and the
  // flags take the single byte at 80.
  std::string record_block = "A.ZIP" + Zeros(55) + Le32(0x01020304) + Le32(36000) + Le16(0x1234) +
                             Le16(0x2A21) + Le16(3) + Le16(1) + Le16(2) + Le16(98) + "\x21" +
                             Zeros(12);
  ASSERT_EQ(record_block.size(), 93u);
  // An area without records still stores its full block and its path; nothing stands between the
  // path and the next area.
  std::string empty_area = Zeros(24) + Le16(0) + Le16(0) + Le32(0) + Zeros(20) + Zeros(8) +
                           Le16(0) + Le16(0) + Le32(0) + Zeros(16);
  // Path and lines are stored as a 32-bit length and then their bytes, without a terminator. The
  // line count follows the record block, and an empty line is a length of 0 alone.
  std::string want = Le32(2) + area_block + Le32(9) + "C:\\FILES\\" + record_block + Le32(2) +
                     Le32(5) + "Hello" + Le32(0) + empty_area + Le32(3) + "/x/";
  EXPECT_EQ(platform_.Content("files.dat"), want);
  // A successful write must not leave its temporary file behind.
  EXPECT_FALSE(platform_.HasFile("files.dat.tmp"));
}

// The stored fields stay 32 bits wide: a record's size is clamped, and the
// byte counts are kept modulo 2^32 as a 32-bit sum had them.
TEST_F(FileDatabaseTest, SizesPastThirtyTwoBitsKeepTheFieldWidths) {
  FileArea& a = NewArea("/big/");
  // 5 * 2^30 + 1000 is 0x140000000 + 1000; the low 32 bits keep 0x40000000 + 1000. The 2^32 on the
  // next line leaves 0.
  a.stat_bytes = (uint64_t{5} << 30) + 1000;
  a.stat_new_bytes = uint64_t{1} << 32;
  AddRecord(a, "BIG.ISO", {}).size = uint64_t{5} << 30;
  // The largest size that fits, stored as it is. Read back, it cannot be told from the clamped
  // size of BIG.ISO.
  AddRecord(a, "MAX.ISO", {}).size = 0xFFFFFFFFu;
  ASSERT_TRUE(WriteFileDatabase(platform_, "files.dat", table_));

  const std::string bytes = platform_.Content("files.dat").value_or("");
  const size_t area_at = 4;
  // 4 + 84 + 4 + 5 = 97, the 5 being the length of "/big/". The next record starts 93 + 4 bytes
  // later at 194, since a record without lines still stores a line count of 0.
  const size_t first_record_at = area_at + kStoredAreaBlockSize + 4 + 5;
  const size_t second_record_at = first_record_at + kStoredRecordBlockSize + 4;
  ASSERT_EQ(bytes.size(), second_record_at + kStoredRecordBlockSize + 4);
  EXPECT_EQ(bytes.substr(area_at + 68, 4), Le32(0x40000000 + 1000));
  EXPECT_EQ(bytes.substr(area_at + 76, 4), Le32(0));
  EXPECT_EQ(bytes.substr(first_record_at + 60, 4), Le32(0xFFFFFFFFu));
  EXPECT_EQ(bytes.substr(second_record_at + 60, 4), Le32(0xFFFFFFFFu));

  FileDatabase db = LoadFileDatabase(platform_, "files.dat", tally_);
  ASSERT_EQ(db.areas.size(), 1u);
  FileRecords records = DecodeStoredRecords(db.areas[0]);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records.front().size, 0xFFFFFFFFu);
  EXPECT_EQ(records.back().size, 0xFFFFFFFFu);
}

TEST_F(FileDatabaseTest, RoundTripKeepsEveryStoredField) {
  FileArea& a = NewArea("C:\\Files\\Dos\\");
  a.type_flags = kTypeNoNew;
  a.maint_flags = kMaintSortFiles;
  a.dir_signature = 0xFFFFFFFF;
  a.list_size = 4096;
  a.list_date = 0x3C41;
  a.list_time = 0x7BDF;
  // 59 characters is the longest name, as the 60-byte field must keep room for a terminator. The
  // lines cover an empty text, leading blanks and a byte outside ASCII, none of which may be
  // trimmed or changed.
  FileRecord& r = AddRecord(a, std::string(59, 'N'), {"line one", "", "  indented \xB0"});
  r.size = 123456;
  r.day_number = 44000;
  r.write_time = 0x8000;
  r.write_date = 0xFFFF;
  r.downloads = 65535;
  r.day = 31;
  r.month = 12;
  r.year = 7;
  r.flags = RecOlder | RecOffline;
  AddRecord(a, "-", {});
  AddRecord(a, "B.ZIP", {"b"});
  NewArea("/srv/none/");
  ASSERT_TRUE(WriteFileDatabase(platform_, "files.dat", table_));

  FileDatabase db = LoadFileDatabase(platform_, "files.dat", tally_);
  const StoredAreas& stored = db.areas;
  ASSERT_EQ(stored.size(), 2u);
  const StoredArea& s = stored[0];
  const FileRecords records = DecodeStoredRecords(s);
  EXPECT_EQ(s.download_path, "C:\\Files\\Dos\\");
  EXPECT_EQ(s.type_flags, kTypeNoNew);
  EXPECT_EQ(s.maint_flags, kMaintSortFiles);
  EXPECT_EQ(s.dir_signature, 0xFFFFFFFFu);
  EXPECT_EQ(s.list_size, 4096u);
  EXPECT_EQ(s.list_date, 0x3C41);
  EXPECT_EQ(s.list_time, 0x7BDF);
  ASSERT_EQ(records.size(), 3u);
  const FileRecord& lr = records.front();
  EXPECT_EQ(lr.name.view(), std::string(59, 'N'));
  EXPECT_EQ(lr.size, 123456u);
  EXPECT_EQ(lr.day_number, 44000u);
  EXPECT_EQ(lr.write_time, 0x8000);
  EXPECT_EQ(lr.write_date, 0xFFFF);
  EXPECT_EQ(lr.downloads, 65535);
  EXPECT_EQ(lr.day, 31);
  EXPECT_EQ(lr.month, 12);
  EXPECT_EQ(lr.year, 7);
  EXPECT_EQ(lr.flags, RecOlder | RecOffline);
  EXPECT_EQ(Texts(lr.lines), (std::vector<std::string>{"line one", "", "  indented \xB0"}));
  EXPECT_TRUE(IsCommentBlock(*std::next(records.begin())));
  EXPECT_TRUE(std::next(records.begin())->lines.empty());
  EXPECT_EQ(records.back().name.view(), "B.ZIP");
  EXPECT_EQ(stored[1].download_path, "/srv/none/");
  EXPECT_EQ(stored[1].record_count, 0u);
  // 93 per record and the length of each line; the area blocks are not counted.
  EXPECT_EQ(tally_.get(), 3 * 93u + 8 + 0 + 12 + 1);
  EXPECT_TRUE(log_.Lines().empty());
}

// Having no database is a normal start, so nothing is logged, unlike for one that exists but
// cannot be read.
TEST_F(FileDatabaseTest, MissingDatabaseIsEmptyAndSilent) {
  EXPECT_TRUE(LoadFileDatabase(platform_, "files.dat", tally_).areas.empty());
  EXPECT_EQ(tally_.get(), 0u);
  EXPECT_TRUE(log_.Lines().empty());
}

// An empty table is still a valid database of four bytes, so loading it gives no warning.
TEST_F(FileDatabaseTest, EmptyTableGivesTheCountAlone) {
  ASSERT_TRUE(WriteFileDatabase(platform_, "files.dat", table_));
  EXPECT_EQ(platform_.Content("files.dat"), Le32(0));
  EXPECT_TRUE(LoadFileDatabase(platform_, "files.dat", tally_).areas.empty());
  EXPECT_TRUE(log_.Lines().empty());
}

// Cut at every length: refused, the tally untouched, never read past the end.
TEST_F(FileDatabaseTest, TruncatedDatabaseIsIgnored) {
  std::string good = SmallDatabase();
  // The whole database must parse first; otherwise the refusals below would prove nothing about
  // the cuts.
  ASSERT_TRUE(ParseFileDatabase(good, tally_).has_value());
  const uint32_t counted = tally_.get();
  // Runs over the prefixes from 0 to 432 bytes. Each must be reported as truncated, also where the
  // cut falls exactly between two records or areas, because the counts read earlier announce more.
  for (size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    FileDatabaseDamage damage = FileDatabaseDamage::kNone;
    ASSERT_FALSE(ParseFileDatabase(good.substr(0, length), tally_, &damage).has_value());
    EXPECT_EQ(damage, FileDatabaseDamage::kTruncated);
    // A refused parse may not leave the records it had already passed in the tally.
    ASSERT_EQ(tally_.get(), counted);
  }
  // The same refusal through the loader, which turns it into an empty result and one warning.
  platform_.AddFile("files.dat", good.substr(0, good.size() - 1));
  EXPECT_TRUE(LoadFileDatabase(platform_, "files.dat", tally_).areas.empty());
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{
                              "2 file database ignored, every area is analysed: 'files.dat' (it "
                              "ends before the data it announces)"}));
}

TEST_F(FileDatabaseTest, DamagedDatabasesAreIgnored) {
  std::string good = SmallDatabase();
  // Offsets in the small database: the first area block at 4, its path at 92,
  // its first record block at 101.
  const size_t record = 4 + 84 + 4 + 9;
  // Overwrites bytes in place, so the length of the database stays the same and the patched field
  // alone is wrong.
  auto patch = [&good](size_t at, const std::string& bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  // Huge counts and lengths must be refused by what the remaining bytes can hold, without wrapping
  // or reading on. An area count of 3 runs out of data, while a count of 1 leaves the second area
  // as trailing bytes. A name of 60 characters fills its field and leaves no terminator.
  struct Row {
    const char* name;
    std::string bytes;
    FileDatabaseDamage want;
  } rows[] = {
      {"area count 0xFFFFFFFF", patch(0, Le32(0xFFFFFFFF)), FileDatabaseDamage::kTruncated},
      {"one area more", patch(0, Le32(3)), FileDatabaseDamage::kTruncated},
      {"one area fewer", patch(0, Le32(1)), FileDatabaseDamage::kTrailing},
      {"path length 0xFFFFFFFF", patch(88, Le32(0xFFFFFFFF)), FileDatabaseDamage::kTruncated},
      {"record count 0xFFFFFFFF", patch(4 + 64, Le32(0xFFFFFFFF)), FileDatabaseDamage::kTruncated},
      {"line count 0xFFFFFFFF", patch(record + 93, Le32(0xFFFFFFFF)),
       FileDatabaseDamage::kTruncated},
      {"line length 0xFFFFFFFF", patch(record + 97, Le32(0xFFFFFFFF)),
       FileDatabaseDamage::kTruncated},
      {"name of 60 characters", patch(record, std::string(60, 'N')), FileDatabaseDamage::kBadName},
      {"a byte after the last area", good + "x", FileDatabaseDamage::kTrailing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh tally for each row, so that 0 below shows that the refused data was not counted.
    MemoryTally tally;
    FileDatabaseDamage damage = FileDatabaseDamage::kNone;
    EXPECT_FALSE(ParseFileDatabase(row.bytes, tally, &damage).has_value());
    EXPECT_EQ(damage, row.want);
    EXPECT_EQ(tally.get(), 0u);
  }
  // Rows 7 and 8, the unterminated name and the extra byte, are picked by position; a row inserted
  // before them would change the messages expected below.
  platform_.AddFile("files.dat", rows[7].bytes);
  EXPECT_TRUE(LoadFileDatabase(platform_, "files.dat", tally_).areas.empty());
  platform_.AddFile("files.dat", rows[8].bytes);
  EXPECT_TRUE(LoadFileDatabase(platform_, "files.dat", tally_).areas.empty());
  EXPECT_EQ(log_.Lines(),
            (std::vector<std::string>{
                "2 file database ignored, every area is analysed: 'files.dat' (a record name is "
                "not terminated)",
                "2 file database ignored, every area is analysed: 'files.dat' (bytes follow its "
                "last area)"}));
}

// A hit's records move to the area once; written back they give the stored
// bytes, whether they were kept encoded or, with foreign padding, decoded.
TEST_F(FileDatabaseTest, TakenRecordsWriteBackAsStored) {
  const std::string good = SmallDatabase();
  const size_t record = 4 + 84 + 4 + 9;
  // Both changed bytes lie where the format has zeros: offset 10 is behind the five letters and
  // terminator of A.ZIP, offset 85 in the last 12 bytes. The records mean the same, but copying
  // them as they are would not give back the good database, so they have to be decoded and encoded
  // anew.
  std::string foreign = good;
  foreign[record + 10] = 'x';  // after the name's terminator
  foreign[record + 85] = 'y';  // a reference
  struct Row {
    const char* name;
    std::string bytes;
    bool kept_encoded;
  } rows[] = {{"our own bytes", good, true}, {"foreign padding", foreign, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryTally tally;
    std::optional<StoredAreas> stored = ParseFileDatabase(row.bytes, tally);
    ASSERT_TRUE(stored.has_value());
    // Two record blocks and the line lengths, 186 + 23 = 209; the foreign bytes make no
    // difference.
    EXPECT_EQ(tally.get(), 2 * 93u + 5 + 0 + 5 + 13);
    FileArea& hit = *table_[0];
    FileArea& twin = *table_[1];
    // Drops the records left by SmallDatabase or by the previous row, so that what is written
    // below comes from the stored area.
    FreeRecords(hit.records);
    TakeStoredRecords(hit, (*stored)[0]);
    EXPECT_EQ(hit.records_stored, row.kept_encoded);
    // A second area of the same path gets nothing.
    TakeStoredRecords(twin, (*stored)[0]);
    // The second area may be marked as stored or not, as long as it holds no records either way.
    EXPECT_FALSE(twin.records_stored && twin.stored_record_count != 0);
    EXPECT_TRUE(twin.records.empty());
    // Writes the hit before it is decoded: the first row covers the copy of encoded records, the
    // second the encoding of decoded ones.
    ASSERT_TRUE(WriteFileDatabase(platform_, "again.dat", table_));
    EXPECT_EQ(platform_.Content("again.dat"), good);
    // For the foreign row the records are decoded already, and the call must leave them as they
    // are.
    DecodeKeptRecords(hit);
    EXPECT_FALSE(hit.records_stored);
    ASSERT_EQ(hit.records.size(), 2u);
    EXPECT_EQ(hit.records.front().name.view(), "A.ZIP");
    EXPECT_EQ(Texts(hit.records.front().lines), (std::vector<std::string>{"first", "", "third"}));
    EXPECT_EQ(hit.records.front().size, 1000u);
    EXPECT_TRUE(IsCommentBlock(hit.records.back()));
    // Now both rows go through the encoder and must again give the good bytes.
    ASSERT_TRUE(WriteFileDatabase(platform_, "again.dat", table_));
    EXPECT_EQ(platform_.Content("again.dat"), good);
  }
}

TEST_F(FileDatabaseTest, UnreadableDatabaseIsIgnoredWithAWarning) {
  platform_.AddFile("files.dat", Le32(0));
  platform_.FailOpenRead("files.dat");
  EXPECT_TRUE(LoadFileDatabase(platform_, "files.dat", tally_).areas.empty());
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{
                              "2 file database ignored, every area is analysed: 'files.dat' (it "
                              "cannot be read)"}));
}

// The whole path is compared without regard to case, so neither a prefix nor a longer path
// matches. The result points into the stored areas, and the test compares addresses because
// entries 1 and 2 both match and the earlier one must win.
TEST_F(FileDatabaseTest, FindStoredAreaIgnoresCaseAndTakesTheFirst) {
  StoredAreas stored(3);
  stored[0].download_path = "C:\\FILES\\DOS\\";
  stored[1].download_path = "c:\\files\\util\\";
  stored[1].list_size = 1;
  stored[2].download_path = "C:\\Files\\Util\\";
  stored[2].list_size = 2;
  struct Row {
    const char* name;
    const char* path;
    const StoredArea* want;
  } rows[] = {
      {"same spelling", "C:\\FILES\\DOS\\", &stored[0]},
      {"other case, first of two", "C:\\FILES\\UTIL\\", &stored[1]},
      {"prefix only", "C:\\FILES\\", nullptr},
      {"longer", "C:\\FILES\\DOS\\X\\", nullptr},
      {"without the separator", "C:\\FILES\\DOS", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FindStoredArea(stored, row.path), row.want);
  }
}

TEST_F(FileDatabaseTest, FailedWriteKeepsTheOldDatabase) {
  SmallDatabase();
  std::string old = *platform_.Content("files.dat");
  // Makes the new database differ from the old one; with equal bytes, an overwrite would go
  // unnoticed.
  table_[0]->dir_signature = 1;
  platform_.FailWrites("files.dat.tmp");
  EXPECT_FALSE(WriteFileDatabase(platform_, "files.dat", table_));
  EXPECT_EQ(platform_.Content("files.dat"), old);
  EXPECT_FALSE(platform_.HasFile("files.dat.tmp"));
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{
                              "1 unable to write file database: 'files.dat' (write error)"}));
}

// Fails one step earlier than the test above, when the temporary file is opened, and gets a
// message of its own.
TEST_F(FileDatabaseTest, DatabaseThatCannotBeCreatedIsLogged) {
  platform_.FailOpenWrite("files.dat.tmp");
  EXPECT_FALSE(WriteFileDatabase(platform_, "files.dat", table_));
  EXPECT_FALSE(platform_.HasFile("files.dat"));
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{
                              "1 unable to write file database: 'files.dat' (temporary file "
                              "cannot be created)"}));
}

// On a real disk, a table of many records goes through several full buffers
// and loads back whole.
TEST_F(FileDatabaseTest, ManyRecordsRoundTripOnDisk) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::string db = dir.Child("files.dat");
  // The write must replace an existing file whole, with none of these bytes left over.
  WriteHostFile(db, "old database");
  FileArea& a = NewArea("/srv/big/");
  // Each record takes 93 + 4 + 4 + 6 = 107 bytes, so the database is a little over two megabytes.
  for (int i = 0; i < 20000; ++i) AddRecord(a, "F" + std::to_string(i) + ".ZIP", {"a line"});

  PosixPlatform platform;
  ASSERT_TRUE(WriteFileDatabase(platform, db, table_));
  FileDatabase loaded = LoadFileDatabase(platform, db, tally_);
  ASSERT_EQ(loaded.areas.size(), 1u);
  const FileRecords records = DecodeStoredRecords(loaded.areas[0]);
  EXPECT_EQ(records.size(), 20000u);
  EXPECT_EQ(records.back().name.view(), "F19999.ZIP");
}

// Mapped from disk, a small database and cut-short ones read as they do
// from memory.
TEST_F(FileDatabaseTest, SmallAndCutDatabasesOnDisk) {
  const std::string good = SmallDatabase();
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string db = dir.Child("files.dat");
  struct Row {
    const char* name;
    std::string bytes;
    // The number of areas that should load. It is 0 both for refused data and for the count alone,
    // which is valid but announces none; the cut at 120 falls inside the first record block, which
    // spans 101 to 194.
    size_t areas;
  } rows[] = {
      {"whole", good, 2},
      {"one byte short", good.substr(0, good.size() - 1), 0},
      {"cut inside the first record", good.substr(0, 120), 0},
      {"the count alone", Le32(0), 0},
      {"empty", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteHostFile(db, row.bytes);
    PosixPlatform platform;
    MemoryTally tally;
    // Lives for one pass of the loop, so the database is let go before the next row rewrites the
    // file on disk.
    FileDatabase loaded = LoadFileDatabase(platform, db, tally);
    ASSERT_EQ(loaded.areas.size(), row.areas);
    if (row.areas == 0) continue;
    FileRecords records = DecodeStoredRecords(loaded.areas[0]);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.front().name.view(), "A.ZIP");
    EXPECT_EQ(Texts(records.front().lines), (std::vector<std::string>{"first", "", "third"}));
  }
}

// A database of several megabytes is not kept in memory once parsed, nor
// after its areas are used; an area used after the pages of those before
// and after it were given back still decodes and writes back as stored.
TEST_F(FileDatabaseTest, UsedAreasGiveTheirPagesBack) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string db = dir.Child("files.dat");
  for (int a = 0; a < 4; ++a) {
    FileArea& area = NewArea("/srv/a" + std::to_string(a) + "/");
    for (int i = 0; i < 20000; ++i) {
      // 93 + 4 + 4 + 33 = 134 bytes a record, about 10.7 million for the 80000 records, which
      // clears the 8 MiB asked for below.
      AddRecord(area, "F" + std::to_string(i) + ".ZIP", {"a description line of some length"});
    }
  }
  PosixPlatform platform;
  ASSERT_TRUE(WriteFileDatabase(platform, db, table_));
  std::ifstream in(db, std::ios::binary);
  // A separate copy in memory, to compare with later without touching the mapping.
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(written.size(), size_t{8} << 20);

  FileDatabase loaded = LoadFileDatabase(platform, db, tally_);
  ASSERT_EQ(loaded.areas.size(), 4u);
  ASSERT_NE(loaded.file, nullptr);
  const void* mapping = loaded.file->bytes().data();
  // Empty where the resident size cannot be measured; the memory checks are then skipped and the
  // content checks still run.
  const std::optional<size_t> parsed = ResidentBytesOfMapping(mapping);
  if (parsed) {
    EXPECT_EQ(*parsed, 0u);
  }
  for (size_t a = 0; a < 4; ++a) {
    FreeRecords(table_[a]->records);
    // The records stay encoded in the mapping from here on, so loaded must outlive their use, and
    // the second write goes to another path instead of over the mapped file.
    TakeStoredRecords(*table_[a], loaded.areas[a]);
    ASSERT_TRUE(table_[a]->records_stored);
  }
  // The third first: the two before it go with it.
  DecodeKeptRecords(*table_[2]);
  ASSERT_EQ(table_[2]->records.size(), 20000u);
  EXPECT_EQ(table_[2]->records.back().name.view(), "F19999.ZIP");
  if (std::optional<size_t> after = ResidentBytesOfMapping(mapping); parsed && after) {
    // Allows a quarter of the file and 2 MiB of slack, about 4.8 million bytes, where keeping the
    // whole file would take over 10.7 million.
    EXPECT_LT(*after, written.size() / 4 + (size_t{2} << 20));
  }
  // The first and second are copied from pages given back.
  ASSERT_TRUE(WriteFileDatabase(platform, db + ".again", table_));
  std::ifstream again(db + ".again", std::ios::binary);
  // Covers both ways in one file: the third area is encoded from decoded records, the others are
  // copied from the mapping.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
            written);
  if (std::optional<size_t> end = ResidentBytesOfMapping(mapping); parsed && end) {
    // Writing touched the pages of the areas still encoded, and these must have been given back as
    // well.
    EXPECT_EQ(*end, 0u);
  }
}

}  // namespace

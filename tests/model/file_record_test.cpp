/*
 * Pins down how file records and file areas behave: date decoding, age classes, offline detection,
 * appending, trimming and removal, and the 59-character limit on names. The table tests run their
 * rows under SCOPED_TRACE, so a failure names its row. Tests that append pass in a MemoryTally and
 * compare its count with exact charges, so a changed charge shows up even when the records
 * themselves come out right. The name test needs an active log and gets it from a fixture that
 * runs on FakePlatform.
 */
#include "model/file_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/log.h"
#include "model/file_area.h"
#include "support/fake_platform.h"

namespace {

// Puts the years since 1980 from bit 9 up, the month from bit 5 and the day in the low five bits:
// 1998-01-02 gives 18 * 512 + 32 + 2 = 9250. Nothing is range-checked; the year must lie in 1980
// to 2107 to fit the seven bits left for it.
uint16_t PackedDate(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

std::vector<std::string> Texts(const DescLines& lines) {
  std::vector<std::string> texts;
  for (const DescLine& line : lines) texts.push_back(line.text);
  return texts;
}

std::vector<std::string> Names(const FileRecords& records) {
  std::vector<std::string> names;
  for (const FileRecord& r : records) names.emplace_back(r.name.view());
  return names;
}

TEST(FileRecordTest, DecodeDate) {
  struct Row {
    const char* name;
    int year, month, day;
    uint16_t want_year;
    // Expected as (year - 1900) * 360 + month * 30 + day, which is not a true day count: January
    // 31 and February 1 of one year both add 61. The last row gives 74911, too large for 16 bits.
    uint32_t want_day_number;
  } rows[] = {
      {"1998-01-02", 1998, 1, 2, 98, 98 * 360 + 30 + 2},
      {"2003-03-05 two-digit year 3", 2003, 3, 5, 3, 103 * 360 + 90 + 5},
      {"1980-01-01 first packed date", 1980, 1, 1, 80, 80 * 360 + 31},
      {"2107-12-31 last packed date", 2107, 12, 31, 7, 207 * 360 + 360 + 31},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FileRecord r;
    r.write_date = PackedDate(row.year, row.month, row.day);
    DecodeDate(r);
    EXPECT_EQ(r.day, row.day);
    EXPECT_EQ(r.month, row.month);
    EXPECT_EQ(r.year, row.want_year);
    EXPECT_EQ(r.day_number, row.want_day_number);
  }
  // 98 * 360 + 30 + 2 = 35312 as in the first row, so today's number and a record's number are on
  // one scale and can be compared.
  EXPECT_EQ(TodayNumber(1998, 1, 2), 35312u);
}

// Age is today minus the day number, in steps of seven: 35400 - 35393 = 7 already falls in
// RecWeek2, and 28 or more is RecOlder. RecFresh joins RecWeek1 only when the file's day is today
// or later, so day 1 seen from day 3 is RecWeek1 alone.
TEST(FileRecordTest, AgeClasses) {
  struct Row {
    const char* name;
    uint32_t day_number, today;
    uint8_t want;
  } rows[] = {
      {"6 days old", 35394, 35400, RecWeek1},
      {"7 days old", 35393, 35400, RecWeek2},
      {"14 days old", 35386, 35400, RecWeek3},
      {"21 days old", 35379, 35400, RecWeek4},
      {"27 days old", 35373, 35400, RecWeek4},
      {"28 days old", 35372, 35400, RecOlder},
      {"today", 35400, 35400, RecWeek1 | RecFresh},
      {"tomorrow", 35401, 35400, RecWeek1 | RecFresh},
      {"far future", 0xFFFFFFFF, 35400, RecWeek1 | RecFresh},
      // Near day 0 today - 7 must not wrap to a huge number.
      {"today is day 3, file of day 1", 1, 3, RecWeek1},
      {"today is day 3, file of day 0", 0, 3, RecWeek1},
      {"today is day 10, file of day 2", 2, 10, RecWeek2},
      {"today is day 27, file of day 0", 0, 27, RecWeek4},
      {"day 0 on day 0", 0, 0, RecWeek1 | RecFresh},
      {"today near the top, old file", 5, 0xFFFFFFFF, RecOlder},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AgeClass(row.day_number, row.today), row.want);
  }
}

// An age of 400 days turns RecWeek3 into RecOlder. RecFresh survives although AgeClass does not
// give it to a file this old, so the result of AgeClass cannot simply be stored over the flags.
TEST(FileRecordTest, ApplyAgeClassReplacesTheAgeBitOnly) {
  FileRecord r;
  r.flags = RecWeek3 | RecOffline | RecFresh;
  r.day_number = 35000;
  ApplyAgeClass(r, 35400);
  EXPECT_EQ(r.flags, RecOlder | RecOffline | RecFresh);
}

// A record without date, time or size counts as offline unless it is named "-". A date or a time
// alone is enough to make it present, so a real file of zero bytes is not taken for a missing one.
TEST(FileRecordTest, IsOffline) {
  FileRecord comment;
  ASSERT_TRUE(comment.name.Set("-"));
  EXPECT_FALSE(IsOffline(comment));
  FileRecord missing;
  ASSERT_TRUE(missing.name.Set("A.ZIP"));
  EXPECT_TRUE(IsOffline(missing));
  FileRecord empty_file = missing;
  empty_file.write_date = PackedDate(1998, 1, 2);
  EXPECT_FALSE(IsOffline(empty_file));
  FileRecord timed = missing;
  timed.write_time = 1;
  EXPECT_FALSE(IsOffline(timed));
}

// The charges are 93 for the record, 40 for the room asked for by a line that is still empty, and
// 11 for the length of "second line": 93 + 40 + 11 = 144.
TEST(FileRecordTest, AppendCountsRecordsAndLineRoom) {
  MemoryTally tally;
  FileRecords records;
  FileRecord& r = AppendRecord(records, tally);
  EXPECT_EQ(tally.get(), 93u);
  EXPECT_TRUE(r.name.empty());
  EXPECT_EQ(r.size, 0u);
  EXPECT_EQ(r.flags, 0);
  DescLine& line = AppendLine(r.lines, 40, tally);
  EXPECT_EQ(tally.get(), 133u);
  EXPECT_EQ(line.text, "");
  AppendLine(r.lines, std::string_view("second line"), tally);
  EXPECT_EQ(tally.get(), 144u);
  EXPECT_EQ(Texts(r.lines), (std::vector<std::string>{"", "second line"}));
  // Releasing does not give anything back.
  FreeRecords(records);
  EXPECT_EQ(tally.get(), 144u);
}

// The image must outlive the lines that view it, since copying such a line copies the reference
// and not the bytes. Offset 7 skips "SHARED ", which leaves the 4 bytes charged.
TEST(FileRecordTest, ALineViewsItsBytesUntilItIsChanged) {
  std::string image = "SHARED TEXT";
  MemoryTally tally;
  DescLines lines;
  DescLine& viewed = AppendLineView(lines, std::string_view(image).substr(7), tally);
  EXPECT_EQ(tally.get(), 4u);
  EXPECT_TRUE(viewed.text.is_view());
  EXPECT_EQ(viewed.text.data(), image.data() + 7);
  DescLine copy = viewed;
  EXPECT_EQ(copy.text.data(), image.data() + 7);
  // A change copies the text out first; the bytes viewed stay as they were.
  copy.text.Own().append("!");
  EXPECT_FALSE(copy.text.is_view());
  EXPECT_EQ(copy.text, "TEXT!");
  EXPECT_EQ(viewed.text, "TEXT");
  EXPECT_EQ(image, "SHARED TEXT");
  // What is assigned is owned.
  viewed.text = std::string("own");
  EXPECT_FALSE(viewed.text.is_view());
  EXPECT_EQ(viewed.text, "own");
  // It compares with strings, views and other lines either way round.
  const std::string own = "own";
  EXPECT_TRUE(viewed.text == own && own == viewed.text);
  EXPECT_TRUE(viewed.text != std::string_view("TEXT") && copy.text != viewed.text);
}

TEST(FileRecordTest, TrimTrailingEmpty) {
  struct Row {
    const char* name;
    std::vector<std::string> lines, want;
    // Eight for each line dropped, whatever its text was charged when appended: two lines give 16,
    // three give 24. Only the empty run at the end goes; an empty line before text stays.
    uint32_t taken;
  } rows[] = {
      {"five lines, a and b", {"a", "", "b", "", ""}, {"a", "", "b"}, 16},
      {"only empty lines", {"", "", ""}, {}, 24},
      {"nothing to trim", {"", "x"}, {"", "x"}, 0},
      {"no lines", {}, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryTally tally;
    DescLines lines;
    for (const std::string& text : row.lines) AppendLine(lines, std::string_view(text), tally);
    uint32_t before = tally.get();
    TrimTrailingEmpty(lines, tally);
    EXPECT_EQ(Texts(lines), row.want);
    EXPECT_EQ(before - tally.get(), row.taken);
  }
}

// RemoveRecord returns the position after the removed record, or end(), so a loop can continue
// from its result. Like FreeRecords, it leaves the tally alone.
TEST(FileRecordTest, RemoveRecord) {
  MemoryTally tally;
  FileRecords records;
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) {
    FileRecord& r = AppendRecord(records, tally);
    ASSERT_TRUE(r.name.Set(name));
    AppendLine(r.lines, std::string_view("desc"), tally);
  }
  uint32_t before = tally.get();
  // The head: the second becomes the head.
  auto next = RemoveRecord(records, records.begin());
  ASSERT_EQ(next, records.begin());
  EXPECT_EQ(next->name, "B.ZIP");
  EXPECT_EQ(Names(records), (std::vector<std::string>{"B.ZIP", "C.ZIP"}));
  // The last: nothing follows.
  EXPECT_EQ(RemoveRecord(records, std::next(records.begin())), records.end());
  EXPECT_EQ(Names(records), (std::vector<std::string>{"B.ZIP"}));
  EXPECT_EQ(tally.get(), before);
}

class RecordNameLogTest : public ::testing::Test {
 protected:
  RecordNameLogTest() : console_(platform_, false), log_(platform_, console_) {
    LogSwitchTable t{};
    t[kModReadFile][kLevelError] = 1;
    log_.SetSwitches(t);
    SetActiveLog(&log_);
  }
  // Runs before the members are destroyed, so the active log pointer never outlives log_.
  ~RecordNameLogTest() override { SetActiveLog(nullptr); }

  // The order of these members matters: console_ is built from platform_, and log_ from both.
  FakePlatform platform_;
  Console console_;
  Log log_;
};

// 59 characters are the longest name accepted. A refused name leaves the previous one in place and
// is logged in full.
TEST_F(RecordNameLogTest, NameOfMoreThan59CharactersIsRefusedAndLogged) {
  ASSERT_TRUE(log_.Open("k.log"));
  FileRecord r;
  std::string fits(59, 'N');
  ASSERT_TRUE(SetRecordName(r, fits, kModReadFile));
  EXPECT_EQ(r.name.view(), fits);
  EXPECT_EQ(std::string(r.name.c_str()), fits);
  std::string too_long(60, 'L');
  EXPECT_FALSE(SetRecordName(r, too_long, kModReadFile));
  EXPECT_EQ(r.name.view(), fits);
  // One letter over a name of 59 shows that nothing of the longer name remains visible through
  // c_str().
  ASSERT_TRUE(SetRecordName(r, "B", kModReadFile));
  EXPECT_EQ(std::string(r.name.c_str()), "B");
  log_.Close();
  std::string log = platform_.Content("k.log").value_or("");
  EXPECT_NE(log.find("KVX4   name longer than 59 characters refused: " + too_long + "\r\n"),
            std::string::npos)
      << log;
}

// A null predecessor starts a separate list, yet the tally and node_count cover all lists of the
// set: 3 * 84 = 252.
TEST(FileAreaTest, AppendAreaLinksBehindTheLastAndCounts) {
  MemoryTally tally;
  AreaSet set;
  FileArea* a = set.AppendArea(nullptr, tally);
  FileArea* b = set.AppendArea(a, tally);
  FileArea* c = set.AppendArea(nullptr, tally);  // head of another list
  EXPECT_EQ(tally.get(), 3u * 84u);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->prev, a);
  EXPECT_EQ(a->prev, nullptr);
  EXPECT_EQ(b->next, nullptr);
  EXPECT_EQ(c->prev, nullptr);
  EXPECT_EQ(set.node_count(), 3u);
  EXPECT_EQ(b->type_flags, 0);
  EXPECT_TRUE(b->download_path.empty());
  EXPECT_TRUE(b->records.empty());
}

}  // namespace

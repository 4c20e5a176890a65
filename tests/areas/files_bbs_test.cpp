/*
 * Feeds FILES.BBS text to the reader and hand-made areas to the writer, and compares both with
 * literal expectations. Reader results are flattened by Describe, so one string vector shows name,
 * downloads and lines together. Writer tests fill a shared area, write it through a platform
 * object and look at the list, its backup and its temporary file, also after injected failures.
 * The round-trip tests join the two halves and need one Config for both, since an indent removed
 * on reading has to be put back on writing.
 */
#include "areas/files_bbs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/platform_posix.h"
#include "base/run_failure.h"
#include "support/fake_platform.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;

// A record as "NAME|downloads|line1|line2..."; comment blocks as "-|line|...".
std::vector<std::string> Describe(const FileArea& area) {
  std::vector<std::string> out;
  for (const FileRecord& r : area.records) {
    std::string s(r.name.view());
    // A comment block shows no count, so its lines follow the name at once: "-||x" is a block with
    // an empty line and then x, while "A.ZIP|0" is a file without lines.
    if (!IsCommentBlock(r)) s += "|" + std::to_string(r.downloads);
    for (const DescLine& line : r.lines) s += "|" + line.text;
    out.push_back(s);
  }
  return out;
}

Config CountersConfig() {
  Config c;
  ResetConfig(c);
  c.dlc_start = '[';
  c.dlc_end = ']';
  c.dlc_length = 2;
  return c;
}

// The cursor points into text without owning it, so text must outlive the read. The area dies with
// this call, but by then Describe has copied what it returns.
std::vector<std::string> Read(const std::string& text, const Config& config) {
  FileArea area;
  MemoryTally tally;
  MemText mem{text.data(), static_cast<uint32_t>(text.size()), 0};
  ReadFilesBbs(mem, area, config, tally);
  EXPECT_EQ(mem.pos, mem.size);
  return Describe(area);
}

struct ReadCase {
  const char* name;
  std::string text;
  std::vector<std::string> records;
};

class FilesBbsReaderTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FilesBbsReaderTest, Reads) {
  Config config = CountersConfig();
  // One configuration serves the whole table. The limit of 31 takes the leading blanks off
  // continuation lines, which is why "  real one" is expected as "real one".
  config.desc_kill = {"KILL ME"};
  config.files_ignore = {"*.BAK"};
  config.long_desc_read = 31;
  EXPECT_EQ(Read(GetParam().text, config), GetParam().records);
}

// ABCDEFGHIJ.ZIP has 14 characters, one too many for a name, so its line becomes a comment. Empty
// lines after a file wait for what follows: a comment takes them as its first lines, another file
// drops them. Skipping an ignored file ends at the next file, not at a comment: in
// SkipOutlivesComment "-- rule" is kept, but the empty line and "  lost" behind it are dropped
// with OLD.BAK.
INSTANTIATE_TEST_SUITE_P(
    Lines, FilesBbsReaderTest,
    ::testing::Values(
        ReadCase{"PaddedName", "FOO.ZIP      Some text\r\n", {"FOO.ZIP|0|Some text"}},
        ReadCase{"ShortPad", "A.ZIP   Text\r\n", {"A.ZIP|0|Text"}},
        ReadCase{
            "LateDescriptionKeepsBlanks", "A.ZIP               Text\r\n", {"A.ZIP|0|       Text"}},
        ReadCase{"FlagWord", "foo.zip /b Free file\n", {"foo.zip|0|Free file"}},
        ReadCase{"NameKeepsItsSpelling", "ReadMe.Txt   x\n", {"ReadMe.Txt|0|x"}},
        ReadCase{"Counter", "FOO.ZIP [ 5] Text\n", {"FOO.ZIP|5|Text"}},
        ReadCase{"LongCounter", "FOO.ZIP [123] Text\n", {"FOO.ZIP|123|Text"}},
        ReadCase{"EmptyBrackets", "FOO.ZIP [] Text\n", {"FOO.ZIP|0|[] Text"}},
        ReadCase{"TooWide", "FOO.ZIP [12345678] Text\n", {"FOO.ZIP|0|[12345678] Text"}},
        ReadCase{"NotDigits", "FOO.ZIP [1a] Text\n", {"FOO.ZIP|0|[1a] Text"}},
        ReadCase{
            "FourteenCharacterWordIsComment", "ABCDEFGHIJ.ZIP text\n", {"-|ABCDEFGHIJ.ZIP text"}},
        ReadCase{"NameOnly", "FOO.ZIP\n", {"FOO.ZIP|0"}},
        ReadCase{"BlankBeforeComment",
                 "A.ZIP one\r\n\r\n---- Games ----\r\n",
                 {"A.ZIP|0|one", "-||---- Games ----"}},
        ReadCase{"LeadingEmptyLines", "\r\n\r\nA.ZIP x\r\n", {"-||", "A.ZIP|0|x"}},
        ReadCase{"KilledFirstLine", "A.ZIP KILL ME\n  real one\n", {"A.ZIP|0|real one"}},
        ReadCase{"KilledContinuation", "A.ZIP one\n kill me\n two\n", {"A.ZIP|0|one|two"}},
        ReadCase{"IgnoredFileSkipsItsLines",
                 "A.ZIP one\nOLD.BAK gone\n more gone\nB.ZIP two\n",
                 {"A.ZIP|0|one", "B.ZIP|0|two"}},
        ReadCase{"IgnoreMaskFoldsCase", "old.bak gone\nb.zip y\n", {"b.zip|0|y"}},
        ReadCase{"SkipOutlivesComment",
                 "OLD.BAK x\n-- rule\n\n  lost\nB.ZIP y\n",
                 {"-|-- rule", "B.ZIP|0|y"}},
        ReadCase{"BlankLinesBetweenFilesVanish",
                 "A.ZIP one\n\n\nB.ZIP two\n",
                 {"A.ZIP|0|one", "B.ZIP|0|two"}},
        ReadCase{"CommentKeepsItsBlankLines",
                 "-- head\r\n\r\n\r\nA.ZIP x\r\n",
                 {"-|-- head||", "A.ZIP|0|x"}},
        ReadCase{"BareCrLineEnds", "A.ZIP one\r two\rB.ZIP x\r", {"A.ZIP|0|one|two", "B.ZIP|0|x"}},
        ReadCase{"Tabs", "A.ZIP\tone\n\ttwo\n", {"A.ZIP|0|one|two"}},
        ReadCase{"EmptyText", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilesBbsReaderColumns, NameReachingTheColumnKeepsNoLeadingBlank) {
  // The 13-character name fills columns 0 to 12, so the blank that ends it already stands at
  // column 13, where a description may start. It must count as separator, not as text.
  Config config = CountersConfig();
  EXPECT_EQ(Read("THIRTEEN1.ZIP desc\n", config),
            (std::vector<std::string>{"THIRTEEN1.ZIP|0|desc"}));
  EXPECT_EQ(Read("THIRTEEN1.ZIP [07] desc\n", config),
            (std::vector<std::string>{"THIRTEEN1.ZIP|7|desc"}));
}

TEST(FilesBbsReaderColumns, LongDescReadLimitsTheBlanksRemoved) {
  Config config = CountersConfig();
  // Of the 40 blanks a limit of 0 removes none and a limit of 31 leaves 40 - 31 = 9, so a deep
  // indent survives in part.
  std::string text = "A.ZIP one\n" + std::string(40, ' ') + "two\n";
  config.long_desc_read = 0;
  EXPECT_EQ(Read(text, config),
            (std::vector<std::string>{"A.ZIP|0|one|" + std::string(40, ' ') + "two"}));
  config.long_desc_read = 31;
  EXPECT_EQ(Read(text, config),
            (std::vector<std::string>{"A.ZIP|0|one|" + std::string(9, ' ') + "two"}));
}

// Written form.
class FilesBbsWriterTest : public ::testing::Test {
 protected:
  FilesBbsWriterTest() {
    ResetConfig(config_);
    area_.list_path = "C:\\FILES\\FILES.BBS";
  }
  FileRecord& File(const std::string& name, uint16_t downloads, std::vector<std::string> lines) {
    FileRecord& r = AppendRecord(area_.records, tally_);
    EXPECT_TRUE(r.name.Set(name));
    r.downloads = downloads;
    for (const std::string& l : lines) AppendLine(r.lines, l, tally_);
    return r;
  }
  std::string Write() {
    EXPECT_TRUE(WriteFilesBbs(platform_, area_, config_));
    return platform_.Content("C:\\FILES\\FILES.BBS").value_or("<none>");
  }
  FakePlatform platform_;
  Config config_;
  FileArea area_;
  MemoryTally tally_;
};

TEST_F(FilesBbsWriterTest, DefaultsPadTheNameAndStartFurtherLinesAtColumnZero) {
  File("FOO.ZIP", 0, {"first", "second"});
  File("BAR.ZIP", 0, {});
  EXPECT_EQ(Write(), "FOO.ZIP      first\r\nsecond\r\nBAR.ZIP     \r\n");
  // The name is padded to 12 characters and a description gets one more blank: 12 + 1 + 5 + 2 = 20
  // bytes, then "second" with its line end 8, then the padded BAR.ZIP 12 + 2 = 14, together 42. A
  // successful write stores this total.
  EXPECT_EQ(area_.list_size, 42u);
}

TEST_F(FilesBbsWriterTest, CounterFormats) {
  config_.dlc_support = true;
  config_.dlc_start = '[';
  config_.dlc_end = ']';
  config_.dlc_length = 2;
  // Further lines get four blanks in front, as "b" shows. The counter width of 2 is a minimum: 7
  // becomes 07, but 123 is written in full.
  config_.long_desc_write = 4;
  config_.dlc_zeroed = true;
  File("FOO.ZIP", 7, {"a", "b"});
  File("BIG.ZIP", 123, {"c"});
  EXPECT_EQ(Write(), "FOO.ZIP     [07] a\r\n    b\r\nBIG.ZIP     [123] c\r\n");
  area_.records.clear();
  config_.dlc_zeroed = false;
  File("FOO.ZIP", 7, {"a"});
  EXPECT_EQ(Write(), "FOO.ZIP     [ 7] a\r\n");
}

TEST_F(FilesBbsWriterTest, CounterWidths) {
  // Width 64 with 4567 asks for 60 zeros and four digits, 64 characters, so the limit of 63 drops
  // the 7. Width 200 puts more than 63 blanks before the 9, and padding is what remains.
  struct Row {
    const char* name;
    uint8_t length;
    bool zeroed;
    uint16_t downloads;
    std::string counter;
  } rows[] = {
      {"width 0", 0, false, 0, "0"},
      {"width 1, wider value", 1, true, 65535, "65535"},
      {"width 5, exact", 5, true, 12345, "12345"},
      {"width 6, zeroed", 6, true, 42, "000042"},
      // The field was formatted into 64 bytes: 63 characters, the digits cut.
      {"width 63, fits", 63, false, 123, std::string(60, ' ') + "123"},
      {"width 64, last digit cut", 64, true, 4567, std::string(60, '0') + "456"},
      {"width 200, only padding", 200, false, 9, std::string(63, ' ')},
  };
  config_.dlc_support = true;
  config_.dlc_start = '[';
  config_.dlc_end = ']';
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    area_.records.clear();
    config_.dlc_length = row.length;
    config_.dlc_zeroed = row.zeroed;
    File("A.ZIP", row.downloads, {"d"});
    EXPECT_EQ(Write(), "A.ZIP       [" + row.counter + "] d\r\n");
  }
}

TEST_F(FilesBbsWriterTest, FullWidthNameKeepsABlankBeforeTheCounter) {
  config_.dlc_support = true;
  config_.dlc_start = '[';
  config_.dlc_end = ']';
  config_.dlc_length = 2;
  config_.dlc_zeroed = true;
  // Twelve characters need no padding; thirteen push the counter one column to the right. Both
  // names need the blank, or the bracket would run into the name and reading back would lose its
  // end.
  File("FOO12345.ZIP", 7, {"desc"});
  File("THIRTEEN1.ZIP", 1, {"long"});
  std::string written = Write();
  EXPECT_EQ(written, "FOO12345.ZIP [07] desc\r\nTHIRTEEN1.ZIP [01] long\r\n");
  // And it reads back as the same two files.
  Config read = config_;
  EXPECT_EQ(Read(written, read),
            (std::vector<std::string>{"FOO12345.ZIP|7|desc", "THIRTEEN1.ZIP|1|long"}));
}

TEST_F(FilesBbsWriterTest, CommentBlocksAreWrittenVerbatim) {
  FileRecord& c = AppendRecord(area_.records, tally_);
  ASSERT_TRUE(c.name.Set("-"));
  AppendLine(c.lines, "", tally_);
  AppendLine(c.lines, "---- Games ----", tally_);
  EXPECT_EQ(Write(), "\r\n---- Games ----\r\n");
}

TEST_F(FilesBbsWriterTest, PreviousListBecomesTheBackup) {
  // The stored list is in lower case and list_path in capitals, so the write must find the file
  // regardless of case, keep its spelling and save its old text as FILES.Bak.
  platform_.AddFile("C:\\FILES\\files.bbs", "OLD.ZIP old\r\n");
  File("NEW.ZIP", 0, {"new"});
  EXPECT_EQ(Write(), "NEW.ZIP      new\r\n");
  EXPECT_EQ(platform_.Content("C:\\FILES\\FILES.Bak"), "OLD.ZIP old\r\n");
  // The existing lower-case list was rewritten, not twinned.
  EXPECT_EQ(platform_.Find("C:\\FILES\\FILES.BBS")->path, "/FILES/files.bbs");
  EXPECT_FALSE(platform_.HasFile("C:\\FILES\\FILES.BB$"));
  area_.records.front().lines.front().text = "newer";
  Write();
  EXPECT_EQ(platform_.Content("C:\\FILES\\FILES.Bak"), "NEW.ZIP      new\r\n");
}

TEST_F(FilesBbsWriterTest, FailedWriteKeepsTheOldListAndTheAreaFigures) {
  platform_.AddFile("C:\\FILES\\FILES.BBS", "OLD.ZIP old\r\n");
  // A marker: success would store 18 here, the length of the NEW.ZIP line with its line end, so 99
  // afterwards shows that the failure left the area alone.
  area_.list_size = 99;
  File("NEW.ZIP", 0, {"new"});
  // The new text goes to FILES.BB$ first, so this failure strikes while FILES.BBS is still whole.
  // The temporary file must be gone afterwards.
  platform_.FailWrites("C:\\FILES\\FILES.BB$");
  EXPECT_FALSE(WriteFilesBbs(platform_, area_, config_));
  EXPECT_EQ(platform_.Content("C:\\FILES\\FILES.BBS"), "OLD.ZIP old\r\n");
  EXPECT_FALSE(platform_.HasFile("C:\\FILES\\FILES.BB$"));
  EXPECT_EQ(area_.list_size, 99u);

  platform_.FailOpenWrite("C:\\FILES\\FILES.BB$");
  EXPECT_FALSE(WriteFilesBbs(platform_, area_, config_));
  platform_.FailRename("C:\\FILES\\FILES.BBS");
  EXPECT_EQ(platform_.Content("C:\\FILES\\FILES.BBS"), "OLD.ZIP old\r\n");
}

// Each failed write notes the list by its host path with the system's
// reason; a write that an interrupt stopped is no failure of its own.
TEST_F(FilesBbsWriterTest, FailedWriteIsNotedForStandardError) {
  platform_.AddFile("C:\\FILES\\FILES.BBS", "OLD.ZIP old\r\n");
  File("NEW.ZIP", 0, {"new"});
  FailureRecord record;
  // The record is local but stays registered until the pointer is reset, which must happen before
  // this test returns. The checks in between are EXPECTs, which do not leave early, so the reset
  // is reached.
  SetActiveFailureRecord(&record);
  platform_.FailOpenWrite("C:\\FILES\\FILES.BB$");
  EXPECT_FALSE(WriteFilesBbs(platform_, area_, config_));
  FakePlatform writes_fail;
  writes_fail.FailWrites("C:\\FILES\\FILES.BB$");
  EXPECT_FALSE(WriteFilesBbs(writes_fail, area_, config_));
  FakePlatform interrupted;
  interrupted.AddFile("C:\\FILES\\FILES.BBS", "OLD.ZIP old\r\n");
  interrupted.SetInterruptSignal(15);
  EXPECT_FALSE(WriteFilesBbs(interrupted, area_, config_));
  EXPECT_EQ(interrupted.Content("C:\\FILES\\FILES.BBS"), "OLD.ZIP old\r\n");
  SetActiveFailureRecord(nullptr);
  EXPECT_EQ(record.Take(), (std::vector<RunFailure>{
                               {FailedAction::kWrite, "/FILES/FILES.BBS", "Permission denied"},
                               {FailedAction::kWrite, "/FILES/FILES.BBS", "write error"}}));
}

TEST_F(FilesBbsWriterTest, FailedWriteMarksTheAreaStaleForTheDatabase) {
  platform_.AddFile("C:\\FILES\\FILES.BBS", "OLD.ZIP old\r\n");
  // Nonzero figures make a change visible; 13 is the length of the old list. WriteFilesBbs leaves
  // them alone on failure, whereas this wrapper zeroes date and size, so they no longer match the
  // list on disk.
  area_.list_size = 13;
  area_.list_date = 0x5821;
  area_.list_time = 0x6000;
  File("NEW.ZIP", 0, {"new"});
  platform_.FailWrites("C:\\FILES\\FILES.BB$");
  EXPECT_FALSE(WriteFilesBbsOrMarkStale(platform_, area_, config_));
  EXPECT_EQ(platform_.Content("C:\\FILES\\FILES.BBS"), "OLD.ZIP old\r\n");
  EXPECT_EQ(area_.list_date, 0u);
  EXPECT_EQ(area_.list_size, 0u);
}

TEST(FilesBbsRoundTrip, EqualColumnsGiveBackTheSameRecords) {
  Config config = CountersConfig();
  config.dlc_support = true;
  config.dlc_zeroed = true;
  // Each read column must equal its write column, because reading removes the indent that writing
  // adds. With 20, the line "indented more" with its 22 blanks keeps 2 in the record and gets 20
  // back.
  config.short_desc_read = config.short_desc_write = 15;
  config.long_desc_read = config.long_desc_write = 20;
  const std::string text =
      "-- Utilities --\r\n\r\n"
      "PKZ204G.EXE   [12] PKZIP 2.04g\r\n"
      "                    the classic archiver\r\n"
      "                      indented more\r\n"
      "\r\n"
      "-- Games --\r\n"
      "DOOM.ZIP      [03] Doom shareware\r\n"
      "EMPTY.ZIP     [00]\r\n"
      "THIRTEEN1.ZIP [01] full-width name\r\n";
  FakePlatform platform;
  FileArea area;
  area.list_path = "FILES.BBS";
  MemoryTally tally;
  MemText mem{text.data(), static_cast<uint32_t>(text.size()), 0};
  ReadFilesBbs(mem, area, config, tally);
  std::vector<std::string> before = Describe(area);
  ASSERT_TRUE(WriteFilesBbs(platform, area, config));
  std::string written = platform.Content("FILES.BBS").value();
  EXPECT_EQ(Read(written, config), before);
  EXPECT_EQ(written, text);
}

// Bytes that the line splitter used to drop survive a read and a rewrite.
struct SurviveCase {
  const char* name;
  std::string text;
};

class FilesBbsSurvivalTest : public ::testing::TestWithParam<SurviveCase> {};

// The case texts already have the layout the writer gives under plain ResetConfig values, with
// descriptions after 13 characters and further lines unindented, so the rewrite can be compared
// byte for byte.
TEST_P(FilesBbsSurvivalTest, RewriteKeepsTheLine) {
  Config config;
  ResetConfig(config);
  FakePlatform platform;
  FileArea area;
  area.list_path = "FILES.BBS";
  MemoryTally tally;
  const std::string& text = GetParam().text;
  MemText mem{text.data(), static_cast<uint32_t>(text.size()), 0};
  ReadFilesBbs(mem, area, config, tally);
  ASSERT_TRUE(WriteFilesBbs(platform, area, config));
  EXPECT_EQ(platform.Content("FILES.BBS").value(), text);
}

// The s suffix keeps the full length; a string built from a plain pointer would end at the
// embedded NUL. 100000 characters are more than a 16-bit length can count.
INSTANTIATE_TEST_SUITE_P(
    Lines, FilesBbsSurvivalTest,
    ::testing::Values(
        SurviveCase{"NulInDescription", "FOO.ZIP      one\0two\r\n"s},
        SurviveCase{"NulInComment", "-- a\0b --\r\nFOO.ZIP      x\r\n"s},
        SurviveCase{"LongDescription", "FOO.ZIP      " + std::string(100000, 'd') + "\r\n"},
        SurviveCase{"LongComment", "-" + std::string(100000, 'c') + "\r\nA.ZIP        y\r\n"},
        SurviveCase{"LongContinuation", "FOO.ZIP      x\r\n" + std::string(100000, 'e') + "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines read as written view the area's image; a line whose tabs were
// expanded, or that was cut after its name, has bytes of its own only when
// they differ from the image.
TEST(FilesBbsReaderTest, LinesViewTheImageTheAreaKeeps) {
  Config config = CountersConfig();
  std::string text = "A.ZIP [01] first\r\n second\r\n\ttabbed\r\n-- a comment\r\n";
  FileArea area;
  MemoryTally tally;
  ReadFilesBbs(std::string(text), area, config, tally);
  ASSERT_TRUE(area.list_image);
  const std::string& image = *area.list_image;
  std::vector<bool> views;
  for (const FileRecord& r : area.records) {
    for (const DescLine& line : r.lines) {
      views.push_back(line.text.is_view());
      if (line.text.is_view()) {
        EXPECT_GE(line.text.data(), image.data());
        EXPECT_LE(line.text.data() + line.text.size(), image.data() + image.size());
      }
    }
  }
  // The first line is still a view although name and counter were cut off, because the rest is one
  // stretch of the image. The tab became eight blanks, which the image lacks, so that line owns
  // its bytes.
  EXPECT_EQ(views, (std::vector<bool>{true, true, false, true}));
  // Moving the area moves no bytes: its records view them while the image
  // is held.
  FileArea moved = std::move(area);
  FileRecords records = std::move(moved.records);
  std::shared_ptr<const std::string> kept = moved.list_image;
  // Assigning an empty area drops its hold on the image; from here kept is what keeps the bytes
  // under the records' lines alive.
  moved = FileArea();
  std::vector<std::string> texts;
  for (const FileRecord& r : records) {
    for (const DescLine& line : r.lines) texts.push_back(line.text);
  }
  EXPECT_EQ(texts,
            (std::vector<std::string>{"first", " second", "        tabbed", "-- a comment"}));
}

// A real write failure: a file-size limit in a child process.
TEST(FilesBbsWriterDisk, FileSizeLimitLeavesTheOldListUntouched) {
  ScopedTempDir dir;
  const std::string list = dir.Child("FILES.BBS");
  const std::string old_text = "OLD.ZIP old\r\n";
  {
    PosixPlatform platform;
    std::unique_ptr<OutputFile> f = platform.OpenWrite(list, WriteMode::kTruncate);
    ASSERT_TRUE(f && f->Write(old_text) && f->Close());
  }
  // The lambda's result arrives as the status: 7 says that WriteFilesBbs itself reported failure,
  // unlike success or a child that ended some other way.
  int status = RunWithFileSizeLimit(4096, [&] {
    PosixPlatform platform;
    Config config;
    ResetConfig(config);
    FileArea area;
    area.list_path = list;
    MemoryTally tally;
    FileRecord& r = AppendRecord(area.records, tally);
    (void)r.name.Set("BIG.ZIP");
    // A thousand lines of 60 characters plus line ends make 62000 bytes, far beyond the limit of
    // 4096, so the write has to fail partway.
    for (int i = 0; i < 1000; ++i) AppendLine(r.lines, std::string(60, 'x'), tally);
    return WriteFilesBbs(platform, area, config) ? 0 : 7;
  });
  EXPECT_EQ(status, 7);
  PosixPlatform platform;
  EXPECT_EQ(ReadWholeFile(platform, list), old_text);
  EXPECT_FALSE(platform.FileExists(dir.Child("FILES.BB$")));
}

}  // namespace

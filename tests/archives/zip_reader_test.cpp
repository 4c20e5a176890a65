/*
 * Runs the description extractor and the description check over ZIP archives, taken from fixture
 * files on a fake disk or built in memory, and compares the result record, the file written, the
 * log text and the screen lines. The fixture class owns the fake platform, makes its own log the
 * active one, and hands back the logged messages once the log is closed, so a test extracts first
 * and reads the log last. Later tests check the conversion of member names and cut archives at
 * every length to see how the walk ends. Tests that need fixture files skip when these are absent.
 */
#include "archives/zip_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "archives/zip_messages.h"
#include "base/log.h"
#include "support/fake_platform.h"
#include "support/log_lines.h"
#include "zip_test_util.h"

namespace {

using zip_test::Fixture;
using zip_test::MemberFields;
using zip_test::ZipBytes;

// Takes the place of the real status display and keeps what would be shown, so that a test can
// compare both the order of the members and their attributes.
class RecordingScreen : public StatusScreen {
 public:
  void MemberLine(std::string_view name, uint8_t attribute) override {
    // The name arrives as a view, so a copy is stored that stays valid after the call.
    lines.emplace_back(std::string(name), attribute);
  }
  std::vector<std::pair<std::string, uint8_t>> lines;
};

class ZipReaderTest : public ::testing::Test {
 protected:
  // Switches on levels 0 to 5 for the two modules whose lines the tests compare, then makes the
  // log active before opening it. A level left off here would drop lines from the exact lists
  // expected below.
  ZipReaderTest() : console_(platform_, false), log_(platform_, console_) {
    LogSwitchTable t{};
    for (int level = 0; level < 6; ++level) {
      t[kModReadZip][level] = 1;
      t[kModKorvex][level] = 1;
    }
    log_.SetSwitches(t);
    SetActiveLog(&log_);
    EXPECT_TRUE(log_.Open("korvex.log"));
  }
  // The active log is a pointer to a member of this object, so it is cleared before the member
  // goes away.
  ~ZipReaderTest() override { SetActiveLog(nullptr); }

  // The messages logged so far, without the line prefixes.
  std::vector<std::string> LogMessages() {
    // Closes the log before its file is read back, so call this after the last extraction of a
    // test. A log file that does not exist gives an empty list.
    log_.Close();
    std::vector<std::string> out;
    for (const LogEntry& entry : ParseLog(platform_.Content("korvex.log").value_or(""))) {
      out.push_back(entry.text);
    }
    return out;
  }

  // Puts a fixture into the fake disk as /files/NAME; false when absent.
  bool AddFixture(const std::string& relative, const std::string& name) {
    // A fixture that cannot be opened reads as no bytes, so absent and empty files both give
    // false.
    auto bytes = zip_test::ReadHostBytes(Fixture(relative));
    if (bytes.empty()) return false;
    platform_.AddFile("/files/" + name, zip_test::AsText(bytes));
    return true;
  }

  // Members are built in this order: the console needs the platform, and the log needs both. They
  // are destroyed in reverse, so the log goes first.
  FakePlatform platform_;
  Console console_;
  Log log_;
  RecordingScreen screen_;
};

// Has to be a macro: GTEST_SKIP returns from the function it stands in, and inside a helper it
// would leave only the helper while the test body ran on.
#define REQUIRE_FIXTURE(rel, name) \
  if (!AddFixture(rel, name)) GTEST_SKIP() << "fixture absent: " << (rel)

TEST_F(ZipReaderTest, DeflatedDescriptionAfterReadme) {
  REQUIRE_FIXTURE("archives/dev-deflate-diz.zip", "deflate.zip");
  ZipExtraction r = ExtractZipDescription(platform_, "/files/deflate.zip", "/tmp/work", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
  // The result reports the path in upper case, though the directory was passed in lower case.
  EXPECT_EQ(r.path, "/TMP/WORK/FILE_ID.DIZ");
  EXPECT_EQ(r.unzip, UnzipStatus::kOk);
  EXPECT_TRUE(r.crc_matches);
  const FakeFile* written = platform_.Find("/tmp/work/FILE_ID.DIZ");
  ASSERT_NE(written, nullptr);
  EXPECT_FALSE(written->content.empty());
  // The date 0x20EE splits into 16 years after 1980, month 7 and day 14; the time 0xB1EF into hour
  // 22, minute 15 and 15 steps of two seconds.
  EXPECT_EQ(written->time, (DosDateTime{0x20EE, 0xB1EF}));  // 1996-07-14 22:15:30
  EXPECT_FALSE(platform_.HasFile("/tmp/work/FOREWORD.DOC"));
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                               "Extracting from: /FILES/DEFLATE.ZIP",
                               "     inflating: FILE_ID.DIZ   ",
                               "EXTR: /FILES/DEFLATE.ZIP => file_id.diz",
                           }));
  // The attribute tells what became of the member: 0x1B for one passed over, 0x1A for the one
  // extracted. The readme is listed on the screen but leaves no line in the log.
  EXPECT_EQ(screen_.lines, (std::vector<std::pair<std::string, uint8_t>>{{"FOREWORD.DOC", 0x1B},
                                                                         {"FILE_ID.DIZ", 0x1A}}));
}

// The folder part of the member name shows in the log but has no part in the output path, so no
// DOCS folder is needed under the target. The DOS path c:\temp is found on the fake disk as /temp.
TEST_F(ZipReaderTest, DescriptionInFolderIsWrittenUnderItsBaseName) {
  REQUIRE_FIXTURE("archives/dev-deflate-diz-in-folder.zip", "folder.zip");
  ZipExtraction r = ExtractZipDescription(platform_, "/files/folder.zip", "c:\\temp", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
  EXPECT_EQ(r.path, "C:\\TEMP\\FILE_ID.DIZ");
  EXPECT_TRUE(r.crc_matches);
  EXPECT_TRUE(platform_.HasFile("/temp/FILE_ID.DIZ"));
  std::vector<std::string> log = LogMessages();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1], "     inflating: DOCS\\FILE_ID.DIZ   ");
}

// An encrypted description is logged and shown with its own attribute, 0x1C, but no file is
// created for it. ZipHasDescription still answers 1, because the member is there by name even
// though it cannot be extracted.
TEST_F(ZipReaderTest, EncryptedDescriptionIsPassedOver) {
  REQUIRE_FIXTURE("archives/dev-encrypted-diz.zip", "enc.zip");
  ZipExtraction r = ExtractZipDescription(platform_, "/files/enc.zip", "/tmp", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kNone);
  EXPECT_FALSE(platform_.HasFile("/tmp/FILE_ID.DIZ"));
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                               "Extracting from: /FILES/ENC.ZIP",
                               "Encrypted File: FILE_ID.DIZ   * Bypassed *",
                           }));
  EXPECT_EQ(screen_.lines.back(), (std::pair<std::string, uint8_t>{"FILE_ID.DIZ", 0x1C}));
  EXPECT_EQ(ZipHasDescription(platform_, "/files/enc.zip"), 1);
}

// Passing over the encrypted member does not end the walk, so the plain one behind it is still
// found. The four log lines are the opening line, the bypass, the inflating line and the closing
// EXTR line.
TEST_F(ZipReaderTest, PlainDescriptionAfterEncryptedOne) {
  REQUIRE_FIXTURE("archives/dev-encrypted-then-plain-diz.zip", "encplain.zip");
  ZipExtraction r = ExtractZipDescription(platform_, "/files/encplain.zip", "/tmp", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
  EXPECT_TRUE(r.crc_matches);
  std::vector<std::string> log = LogMessages();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1], "Encrypted File: ENC\\FILE_ID.DIZ   * Bypassed *");
  EXPECT_EQ(log[2], "     inflating: FILE_ID.DIZ   ");
}

// The walk stops at the first description written, here the one in the DOCS folder. The single
// screen line shows that the second member was not even visited.
TEST_F(ZipReaderTest, OnlyTheFirstOfTwoDescriptionsIsWritten) {
  REQUIRE_FIXTURE("archives/dev-two-diz.zip", "two.zip");
  ZipExtraction r = ExtractZipDescription(platform_, "/files/two.zip", "/tmp", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
  std::vector<std::string> log = LogMessages();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1], "     inflating: DOCS\\FILE_ID.DIZ   ");
  EXPECT_EQ(screen_.lines.size(), 1u);
}

// A method the decoder does not know still counts as written: the status is kWritten, the file
// exists with no content, and only the unzip field tells of the trouble. The method has no word,
// so the log has eleven blanks before "ing".
TEST_F(ZipReaderTest, MethodSevenWritesAnEmptyFile) {
  REQUIRE_FIXTURE("archives/dev-method7-diz.zip", "m7.zip");
  ZipExtraction r = ExtractZipDescription(platform_, "/files/m7.zip", "/tmp", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
  EXPECT_EQ(r.unzip, UnzipStatus::kUnknownMethod);
  EXPECT_EQ(platform_.Content("/tmp/FILE_ID.DIZ"), "");
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                               "Extracting from: /FILES/M7.ZIP",
                               "           ing: FILE_ID.DIZ   ",
                               "Bypassing unknown compress type",
                               "EXTR: /FILES/M7.ZIP => file_id.diz",
                           }));
}

// Without a list of names DESC.SDI is no description, for the extraction and the check alike. With
// the list both accept it, and the output file takes the name of the member, not FILE_ID.DIZ.
TEST_F(ZipReaderTest, DescSdiIsADescriptionOnlyWhenConfigured) {
  REQUIRE_FIXTURE("archives/dev-desc-sdi-only.zip", "sdi.zip");
  EXPECT_EQ(ExtractZipDescription(platform_, "/files/sdi.zip", "/tmp").status,
            ZipExtractStatus::kNone);
  EXPECT_EQ(ZipHasDescription(platform_, "/files/sdi.zip"), 0);
  const std::vector<std::string> names = {"FILE_ID.DIZ", "DESC.SDI"};
  ZipExtraction r = ExtractZipDescription(platform_, "/files/sdi.zip", "/tmp", names);
  EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
  EXPECT_EQ(r.member, "DESC.SDI");
  EXPECT_TRUE(r.crc_matches);
  EXPECT_FALSE(platform_.Content("/tmp/DESC.SDI").value_or("").empty());
  EXPECT_EQ(ZipHasDescription(platform_, "/files/sdi.zip", names), 1);
}

// Another description file than FILE_ID.DIZ is logged as the RAR unpacker's
// run is, with the archive's and the member's base names.
TEST_F(ZipReaderTest, OtherDescriptionNameLogLines) {
  auto zip = ZipBytes()
                 .Member({.name = "README.TXT", .content = "read me"})
                 .Member({.name = "docs/desc.sdi", .content = "Sdi text\r\n", .method = 8})
                 .Build();
  // The bytes come from memory. The path passed along is not on the fake disk and shows up here
  // only in the log lines: in full and upper case in the first, as the base name with its own case
  // in the last.
  MemoryByteSource src(zip);
  // The pattern is in upper case and the stored name in lower case, and they still match.
  const std::vector<std::string> names = {"*.SDI"};
  ZipExtraction r = ExtractZipDescription(platform_, src, "/files/Up.zip", "/tmp", screen_, names);
  EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
  EXPECT_EQ(r.path, "/TMP/DESC.SDI");
  EXPECT_EQ(platform_.Content("/tmp/DESC.SDI"), "Sdi text\r\n");
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                               "Extracting from: /FILES/UP.ZIP",
                               "     inflating: DOCS\\DESC.SDI   ",
                               "EXTR:        Up.zip => DESC.SDI",
                           }));
  EXPECT_EQ(screen_.lines, (std::vector<std::pair<std::string, uint8_t>>{{"README.TXT", 0x1B},
                                                                         {"DESC.SDI", 0x1A}}));
}

// The opening log line appears only for an archive that could be opened, so a missing one leaves
// the log empty. The check answers 0 here, the same as for an archive without a description.
TEST_F(ZipReaderTest, MissingArchiveLogsNothing) {
  EXPECT_EQ(ExtractZipDescription(platform_, "/files/none.zip", "/tmp").status,
            ZipExtractStatus::kCannotOpen);
  EXPECT_EQ(ZipHasDescription(platform_, "/files/none.zip"), 0);
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(ZipReaderTest, UncreatableOutputPassesTheMemberOver) {
  REQUIRE_FIXTURE("archives/dev-two-diz.zip", "two.zip");
  // Both members have the base name FILE_ID.DIZ, so both lead to this one path and both fail. The
  // walk goes on after the first failure, which is why two screen lines are expected, each with
  // the attribute of a member passed over.
  platform_.FailOpenWrite("/tmp/FILE_ID.DIZ");
  ZipExtraction r = ExtractZipDescription(platform_, "/files/two.zip", "/tmp", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kNone);
  EXPECT_EQ(screen_.lines, (std::vector<std::pair<std::string, uint8_t>>{{"FILE_ID.DIZ", 0x1B},
                                                                         {"FILE_ID.DIZ", 0x1B}}));
}

// One row per method family: the description member decodes to its CRC.
struct MethodRow {
  const char* fixture;
  // The start of the verb in the log line, to which "ing" is added: "explod" gives "exploding" and
  // "copy" gives "copying".
  const char* word;
};

// Runs all rows against one log, which is read once after the loop. Every archive must add exactly
// three lines, or the index arithmetic at the end would compare the wrong ones.
TEST_F(ZipReaderTest, EveryMethodOfDescription) {
  const MethodRow rows[] = {
      {"dev-stored-diz.zip", "copy"},
      {"dev-shrink-diz.zip", "unshrink"},
      {"dev-dd-shrink-diz.zip", "unshrink"},
      {"dev-reduce1-diz.zip", "expand"},
      {"dev-reduce2-diz.zip", "expand"},
      {"dev-reduce3-diz.zip", "expand"},
      {"dev-reduce4-diz.zip", "expand"},
      {"dev-implode-4k-2trees-diz.zip", "explod"},
      {"dev-implode-4k-3trees-diz.zip", "explod"},
      {"dev-implode-8k-2trees-diz.zip", "explod"},
      {"dev-implode-8k-3trees-diz.zip", "explod"},
      {"dev-dd-deflate-diz.zip", "inflat"},
      {"dev-ansi-diz.zip", "inflat"},
  };
  for (const MethodRow& row : rows) {
    SCOPED_TRACE(row.fixture);
    // A single absent fixture skips the whole test, the log comparison included, since the line
    // count below assumes that every row ran.
    if (!AddFixture(std::string("archives/") + row.fixture, "a.zip")) {
      GTEST_SKIP() << "fixture absent: " << row.fixture;
    }
    // The target ends in a slash here, and the path expected below shows that no second one is
    // added.
    ZipExtraction r = ExtractZipDescription(platform_, "/files/a.zip", "/out/");
    EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
    EXPECT_EQ(r.unzip, UnzipStatus::kOk) << UnzipStatusName(r.unzip);
    EXPECT_TRUE(r.crc_matches);
    EXPECT_EQ(r.path, "/OUT/FILE_ID.DIZ");
  }
  std::vector<std::string> log = LogMessages();
  ASSERT_EQ(log.size(), 3 * std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%11sing: FILE_ID.DIZ   ", rows[i].word);
    // Of the three lines per archive the middle one names the method: row 0 has it at index 1, row
    // 1 at index 4, row 2 at index 7. The word is set to the right in eleven columns.
    EXPECT_EQ(log[3 * i + 1], expected);
  }
}

// With flag 8 the builder writes zero for the CRC and both sizes in the local headers. The walk
// can then step over the 5000-byte readme only with the compressed size from the central
// directory; taking the zero as it stands would put it in the middle of the data.
TEST_F(ZipReaderTest, DataDescriptorMembersTakeTheirSizesFromTheDirectory) {
  std::string readme(5000, 'r');
  auto zip = ZipBytes()
                 .Member({.name = "README.TXT", .content = readme, .method = 8, .flags = 8})
                 .Member({.name = "FILE_ID.DIZ", .content = "Hello\r\n", .method = 8, .flags = 8})
                 .Build();
  MemoryByteSource src(zip);
  ZipExtraction r = ExtractZipDescription(platform_, src, "a.zip", "/tmp", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
  EXPECT_TRUE(r.crc_matches);
  EXPECT_EQ(platform_.Content("/tmp/FILE_ID.DIZ"), "Hello\r\n");
}

// A byte of the stored data changed after its CRC was taken: the member is
// still written, and the log says it fails its check.
TEST_F(ZipReaderTest, WrongCrcIsWrittenAndLogged) {
  auto zip = ZipBytes().Member({.name = "FILE_ID.DIZ", .content = "Hello\r\n"}).Build();
  // Index 41 is the "H" of the content, as the builder writes no extra field and this archive has
  // no prefix. The member is stored, so the decoder has nothing to object to and returns kOk; the
  // CRC alone shows the change.
  zip[30 + 11] = 'J';  // after the local header's 30 bytes and the name
  MemoryByteSource src(zip);
  ZipExtraction r = ExtractZipDescription(platform_, src, "a.zip", "/tmp", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
  EXPECT_EQ(r.unzip, UnzipStatus::kOk);
  EXPECT_FALSE(r.crc_matches);
  EXPECT_EQ(platform_.Content("/tmp/FILE_ID.DIZ"), "Jello\r\n");
  EXPECT_EQ(LogMessages().back(), "  A.ZIP: the description fails its CRC check");
}

// The builder counts its offsets from the end of the prefix, as if the 1024 bytes were not there,
// so the reader has to find the shift itself. Flag 8 makes the test depend on that, because the
// sizes are given only in the directory and behind the data.
TEST_F(ZipReaderTest, SelfExtractorStubShiftsTheDirectory) {
  auto zip = ZipBytes()
                 .Prefix(std::string(1024, 'M'))
                 .Member({.name = "FILE_ID.DIZ", .content = "stub\r\n", .method = 8, .flags = 8})
                 .Build();
  MemoryByteSource src(zip);
  ZipExtraction r = ExtractZipDescription(platform_, src, "a.exe", "/tmp", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
  EXPECT_EQ(platform_.Content("/tmp/FILE_ID.DIZ"), "stub\r\n");
}

// With zero sizes in the local header and no directory entry, nothing tells where the data of the
// first member ends. The walk reports damage rather than guess, and the description behind it is
// not reached.
TEST_F(ZipReaderTest, DescriptorMemberMissingFromDirectoryEndsTheWalk) {
  // The directory lists no entry for the first member, whose local sizes are zero.
  auto zip = ZipBytes()
                 .Member({.name = "README.TXT", .content = "x", .flags = 8, .in_central = false})
                 .Member({.name = "FILE_ID.DIZ", .content = "later\r\n"})
                 .Build();
  MemoryByteSource src(zip);
  ZipExtraction r = ExtractZipDescription(platform_, src, "a.zip", "/tmp", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kNone);
  EXPECT_EQ(r.walk, ZipWalkEnd::kDamaged);
}

TEST_F(ZipReaderTest, DescriptionLargerThanTheLimitIsCut) {
  // 4 MiB of blanks deflate to a few KiB: a small zip bomb.
  auto zip =
      ZipBytes()
          .Member({.name = "FILE_ID.DIZ", .content = std::string(4u << 20, ' '), .method = 8})
          .Build();
  // Makes sure the input really is small, so that the cut below comes from the limit on the output
  // and not from the archive's size.
  ASSERT_LT(zip.size(), 20000u);
  MemoryByteSource src(zip);
  ZipExtraction r = ExtractZipDescription(platform_, src, "bomb.zip", "/tmp", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
  EXPECT_EQ(r.unzip, UnzipStatus::kOutputLimit);
  // The output is cut at exactly the limit and kept: the status is still kWritten, and
  // kOutputLimit in the unzip field is what marks it as incomplete.
  EXPECT_EQ(platform_.Content("/tmp/FILE_ID.DIZ")->size(), kZipDescriptionLimit);
}

// The local header claims 1 GiB of data where only 3000 bytes and the directory follow. The check
// needs no more than the header and name, so it answers 1. The extraction keeps what it gets and
// reports kInputEnded, and the walk ends as kStopped because a description was taken, not as
// damaged.
TEST_F(ZipReaderTest, MemberDataCutShortStillMatches) {
  auto zip = ZipBytes()
                 .Member({.name = "FILE_ID.DIZ",
                          .content = std::string(3000, 'd'),
                          .local_compressed = 1u << 30})
                 .Build();
  MemoryByteSource src(zip);
  EXPECT_EQ(ZipHasDescription(src), 1);
  // Each walk gets a source of its own, so the second does not depend on where the first left off.
  MemoryByteSource again(zip);
  ZipExtraction r = ExtractZipDescription(platform_, again, "cut.zip", "/tmp", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
  EXPECT_EQ(r.unzip, UnzipStatus::kInputEnded);
  EXPECT_EQ(r.walk, ZipWalkEnd::kStopped);
}

// The full name is in upper case with backslashes for slashes; the base is what follows the last
// backslash or colon. Thus c:file_id.diz has the base FILE_ID.DIZ, and a name ending in a slash
// has an empty base and matches nothing. The full name keeps any ".." parts, and the base drops
// them.
TEST(ZipMemberNameTest, ConvertsAndSplits) {
  struct Row {
    const char* stored;
    const char* full;
    const char* base;
    bool description;
  } rows[] = {
      {"FILE_ID.DIZ", "FILE_ID.DIZ", "FILE_ID.DIZ", true},
      {"docs/file_id.diz", "DOCS\\FILE_ID.DIZ", "FILE_ID.DIZ", true},
      {"a\\b/File_Id.Diz", "A\\B\\FILE_ID.DIZ", "FILE_ID.DIZ", true},
      {"c:file_id.diz", "C:FILE_ID.DIZ", "FILE_ID.DIZ", true},
      // A trailing dot names the same file on DOS; the RAR walk matches it too.
      {"FILE_ID.DIZ.", "FILE_ID.DIZ.", "FILE_ID.DIZ.", true},
      {"FILE_ID.DIZ/", "FILE_ID.DIZ\\", "", false},
      {"../../etc/FILE_ID", "..\\..\\ETC\\FILE_ID", "FILE_ID", false},
      {"DESC.SDI", "DESC.SDI", "DESC.SDI", false},
  };
  for (const Row& row : rows) {
    ZipMemberName n = ConvertMemberName(row.stored);
    EXPECT_EQ(n.full, row.full);
    EXPECT_EQ(n.base, row.base);
    EXPECT_EQ(IsDescriptionMember(n), row.description) << row.stored;
  }
}

// The pattern "*" accepts any ordinary name, so only a separate rule can turn down "." and "..".
// These name directories, and joined to the target they would not give a file to write.
TEST(ZipMemberNameTest, DotNamesAreNeverWritten) {
  const std::vector<std::string> any = {"*"};
  EXPECT_TRUE(IsDescriptionMember(ConvertMemberName("docs/README.TXT"), any));
  EXPECT_FALSE(IsDescriptionMember(ConvertMemberName("docs/.."), any));
  EXPECT_FALSE(IsDescriptionMember(ConvertMemberName("."), any));
}

// Cut a good archive at every length: each walk ends cleanly, and a
// description is written only from a prefix that holds its whole header.
TEST(ZipTruncationTest, EveryLengthOfEveryMethod) {
  const char* fixtures[] = {"dev-stored-diz.zip",
                            "dev-shrink-diz.zip",
                            "dev-reduce4-diz.zip",
                            "dev-implode-8k-3trees-diz.zip",
                            "dev-implode-4k-2trees-diz.zip",
                            "dev-deflate-diz.zip",
                            "dev-dd-deflate-diz.zip"};
  int ran = 0;
  for (const char* name : fixtures) {
    auto bytes = zip_test::ReadHostBytes(Fixture(std::string("archives/") + name));
    // An absent fixture is left out and the others still run; the test counts as skipped only if
    // none was found.
    if (bytes.empty()) continue;
    ++ran;
    // Starts at no bytes at all and includes the full length, so the uncut archive is the last
    // case.
    for (size_t n = 0; n <= bytes.size(); ++n) {
      // A new fake disk for every length, so that a file written for one cut cannot be taken for
      // the output of the next.
      FakePlatform platform;
      std::span<const uint8_t> cut(bytes.data(), n);
      MemoryByteSource src(cut);
      StatusScreen screen;
      ZipExtraction r = ExtractZipDescription(platform, src, name, "/t", screen);
      MemoryByteSource again(cut);
      int has = ZipHasDescription(again);
      if (r.status == ZipExtractStatus::kWritten) {
        // Checked in one direction only: whatever was written must also be found by the check.
        EXPECT_EQ(has, 1) << name << " cut at " << n;
        if (n == bytes.size()) {
          // The CRC is demanded of the whole archive alone, since a shorter one may hold the
          // header and just part of the data.
          EXPECT_TRUE(r.crc_matches) << name;
        }
      }
    }
  }
  if (ran == 0) GTEST_SKIP() << "no fixture archives under " << KORVEX_FIXTURES_DIR;
}

// Built archives cut at every length, with the log on: a description that
// is written and matches its CRC is the whole one.
TEST_F(ZipReaderTest, BuiltArchivesAtEveryLength) {
  struct CutCase {
    const char* name;
    MemberFields before;  // the member ahead of the description
    MemberFields description;
    // The shortest cut at which the extraction reports a written file. None of the description's
    // data is needed for that, so the sum ends with its name.
    size_t first_written;  // the second local header and its name are in
  };
  // Has to be the same text as the readme of the second case, since its compressed length enters
  // the expected cut.
  const std::string deflated_readme = zip_test::RawDeflate(std::string(300, 'r'));
  const CutCase cases[] = {
      {"StoredMemberFirst",
       {.name = "README.TXT", .content = std::string(700, 'x')},
       {.name = "docs/FILE_ID.DIZ", .content = "A fine file\r\n", .method = 8},
       30u + 10 + 700 + 30 + 16},
      {"DeflatedMemberFirst",
       {.name = "README.TXT", .content = std::string(300, 'r'), .method = 8},
       {.name = "FILE_ID.DIZ", .content = "the description\r\n", .method = 8},
       30u + 10 + deflated_readme.size() + 30 + 11},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto zip = ZipBytes().Member(c.before).Member(c.description).Build();
    // Zero stands for "not yet", which works because a cut of no bytes cannot give a written file.
    size_t first_written = 0;
    for (size_t n = 0; n <= zip.size(); ++n) {
      // The output goes to this local disk, while the log stays on the platform of the test class
      // and runs on through all the lengths.
      FakePlatform platform;
      MemoryByteSource src(std::span<const uint8_t>(zip.data(), n));
      StatusScreen screen;
      ZipExtraction r = ExtractZipDescription(platform, src, "a.zip", "/t", screen);
      if (r.status == ZipExtractStatus::kWritten && first_written == 0) first_written = n;
      // A cut within the data may still give a file, but then its CRC must not match. Where it
      // does match, the content has to be complete.
      if (r.status == ZipExtractStatus::kWritten && r.crc_matches) {
        EXPECT_EQ(platform.Content("/t/FILE_ID.DIZ"), c.description.content) << n;
      }
    }
    EXPECT_EQ(first_written, c.first_written);
  }
}

}  // namespace

/*
 * Checks two halves of reading ALLFIX areas: turning the bytes of one record into text fields, and
 * cutting a byte stream into whole records. The field tests patch a record made by the builder and
 * decode it directly, with no file involved. The reader tests call Next until it stops giving
 * records, then look at the tags gathered and at the reason for stopping, since the end of the
 * data and a read error must stay distinct.
 */
#include "converter/allfix_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/allfix_builder.h"
#include "support/test_platform.h"

namespace {

// Needs at least record.size() bytes: copy_n takes that many without looking at the length of the
// string.
AllfixArea Decode(const std::string& bytes) {
  AllfixRecord record;
  std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()), record.size(), record.begin());
  return DecodeAllfixRecord(record);
}

struct PascalCase {
  const char* name;
  size_t offset;     // of the length byte
  uint8_t length;    // put into the length byte
  std::string text;  // put after it
  std::string expect;
};

class PascalTextTest : public ::testing::TestWithParam<PascalCase> {};

TEST_P(PascalTextTest, EndsAtZeroLengthOrField) {
  const PascalCase& c = GetParam();
  // Non-zero filler everywhere, so a text read past its end would show it.
  std::string bytes = AllfixRecordBytes({}, 'x');
  // The filler would also be read as a length, 'x' being 120, so the three length bytes are
  // cleared before the case sets its own.
  bytes[0] = bytes[54] = bytes[116] = 0;
  bytes[c.offset] = static_cast<char>(c.length);
  // Replaces as many bytes as it puts in, so the record keeps its size and the filler goes on
  // right after the text.
  bytes.replace(c.offset + 1, c.text.size(), c.text);
  AllfixArea area = Decode(bytes);
  // Any offset but 0 and 54 is taken for the download field, so a case for another field needs a
  // branch here.
  const std::string& got = c.offset == 0    ? area.tag
                           : c.offset == 54 ? area.description
                                            : area.download;
  EXPECT_EQ(got, c.expect);
}

// The tag holds 40 characters, the description 55 and the download path 60, and a larger length
// byte is cut to that: length 255 with 40 T's stops at the 40th T. TagZeroBeforeLength passes the
// size 5 to the string constructor, because a plain literal would end at the embedded zero.
INSTANTIATE_TEST_SUITE_P(
    Fields, PascalTextTest,
    ::testing::Values(
        PascalCase{"TagByLength", 0, 4, "UTIL", "UTIL"},
        PascalCase{"TagLengthShorterThanText", 0, 2, "UTIL", "UT"},
        PascalCase{"TagZeroBeforeLength", 0, 10, std::string("UT\0IL", 5), "UT"},
        PascalCase{"TagFullField", 0, 40, std::string(40, 'T'), std::string(40, 'T')},
        PascalCase{"TagLengthPastField", 0, 255, std::string(40, 'T'), std::string(40, 'T')},
        PascalCase{"TagEmpty", 0, 0, "", ""},
        PascalCase{"DescFullField", 54, 55, std::string(55, 'd'), std::string(55, 'd')},
        PascalCase{"DescLengthPastField", 54, 200, std::string(55, 'd'), std::string(55, 'd')},
        PascalCase{"DownloadFullField", 116, 60, std::string(60, 'p'), std::string(60, 'p')},
        PascalCase{"DownloadLengthPastField", 116, 61, std::string(60, 'p'), std::string(60, 'p')},
        PascalCase{"DownloadShort", 116, 9, "C:\\FILES\\", "C:\\FILES\\"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AllfixRecordTest, BuilderRecordDecodes) {
  AllfixArea area = Decode(AllfixRecordBytes({"UTIL.DOS", "DOS utilities", "C:\\FILES\\UTIL\\"}));
  EXPECT_EQ(area.tag, "UTIL.DOS");
  EXPECT_EQ(area.description, "DOS utilities");
  EXPECT_EQ(area.download, "C:\\FILES\\UTIL\\");
}

// Gathers tags until Next returns something other than a record, and leaves that result in last so
// that the caller can tell how the reading ended.
std::vector<std::string> ReadTags(const std::string& bytes, size_t chunk, RecordRead& last) {
  MemoryInputFile file(bytes, chunk);
  AllfixReader reader(file);
  AllfixRecord record;
  std::vector<std::string> tags;
  while ((last = reader.Next(record)) == RecordRead::kRecord) {
    tags.push_back(DecodeAllfixRecord(record).tag);
  }
  return tags;
}

// Every length of a three-record file: whole records only, never a partial one.
TEST(AllfixReaderTest, TruncationSweepYieldsWholeRecordsOnly) {
  std::string bytes = AllfixFileBytes({{"A", "", ""}, {"B", "", ""}, {"C", "", ""}});
  const std::vector<std::string> all = {"A", "B", "C"};
  for (size_t length = 0; length <= bytes.size(); ++length) {
    RecordRead last;
    std::vector<std::string> tags = ReadTags(bytes.substr(0, length), 4096, last);
    // Integer division drops the partial record: one byte short of two records gives 1, so only A
    // is expected. The stray bytes still end in kEnd, not in an error.
    size_t whole = length / kAllfixRecordSize;
    ASSERT_EQ(last, RecordRead::kEnd) << "length " << length;
    ASSERT_EQ(tags, std::vector<std::string>(all.begin(), all.begin() + whole))
        << "length " << length;
  }
}

// Reads that return a few bytes at a time still make whole records.
TEST(AllfixReaderTest, ShortReadsAreJoined) {
  std::string bytes = AllfixFileBytes({{"FIRST", "", ""}, {"SECOND", "", ""}});
  RecordRead last;
  EXPECT_EQ(ReadTags(bytes, 7, last), (std::vector<std::string>{"FIRST", "SECOND"}));
  EXPECT_EQ(last, RecordRead::kEnd);
}

// Delivers good_bytes bytes and then fails with nullopt on each later read. Size is unknown too,
// so the reader gets no help from it.
class FailingInputFile : public InputFile {
 public:
  explicit FailingInputFile(size_t good_bytes) : good_(good_bytes) {}
  std::optional<size_t> Read(std::span<char> buffer) override {
    if (good_ == 0) return std::nullopt;
    size_t n = std::min(good_, buffer.size());
    std::fill_n(buffer.begin(), n, 'A');
    good_ -= n;
    return n;
  }
  std::optional<uint64_t> Size() override { return std::nullopt; }

 private:
  size_t good_;
};

TEST(AllfixReaderTest, ReadErrorIsNotTheEnd) {
  // One whole record and 100 bytes of the next, so the error strikes in the middle of a record,
  // where a file that merely ended would give kEnd.
  FailingInputFile file(kAllfixRecordSize + 100);
  AllfixReader reader(file);
  AllfixRecord record;
  EXPECT_EQ(reader.Next(record), RecordRead::kRecord);
  EXPECT_EQ(reader.Next(record), RecordRead::kError);
}

}  // namespace

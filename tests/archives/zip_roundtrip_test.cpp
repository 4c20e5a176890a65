// Archives written by Info-ZIP zip (deflated, stored, and streamed with
// data descriptors) read back by our walk and extraction. Needs a real disk
// and the zip program; skips without it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "archives/byte_source.h"
#include "archives/unzip.h"
#include "archives/zip_reader.h"
#include "archives/zip_walk.h"
#include "base/platform_posix.h"
#include "support/temp_dir.h"

namespace {

// Makes the folders first, because an ofstream does not create them. The stream is a temporary, so
// the file is flushed and closed by the end of the statement, before zip reads it.
void WriteHostFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Each test builds an archive from the same source files with other zip options, then passes it to
// CheckArchive with the method expected.
class ZipRoundTripTest : public ::testing::Test {
 protected:
  // Writes the sources and then looks for the zip program. A failed assertion or a skip in here
  // keeps the test body from running.
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    // The seed is fixed, so the noise is the same on every run.
    std::mt19937 rng(7);
    std::string noise(70000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    std::string text;
    // The numbers run 0, 37, 74, 10 and so on and repeat after 101 lines, which gives deflate a
    // text that packs well beside the noise that does not.
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i * 37 % 101) + " of text\r\n";
    files_ = {{"src/README.TXT", text},
              {"src/NOISE.BIN", noise},
              {"src/EMPTY.DAT", ""},
              {"src/docs/file_id.diz", "Round trip\r\nthrough zip\r\n"}};
    for (const auto& [name, content] : files_) WriteHostFile(dir_.Child(name), content);
    if (platform_.RunCommand("zip -h >/dev/null 2>&1", "", {}) != 0) {
      GTEST_SKIP() << "zip is not installed";
    }
  }

  // Every member decoded and compared with the file it came from.
  void CheckArchive(const std::string& zip, uint16_t expected_method) {
    auto src = FileByteSource::Open(platform_, dir_.Child(zip));
    ASSERT_NE(src, nullptr);
    int seen = 0;
    ZipWalkEnd end = WalkZip(*src, [&](const ZipMember& m, ByteSource& s) {
      // zip runs inside src, so its names lack that folder: docs/file_id.diz is looked up as
      // src/docs/file_id.diz.
      auto it = files_.find("src/" + m.name);
      if (it == files_.end()) return ZipVisit::kNext;  // folder entries
      ++seen;
      // An empty file has nothing to compress, so its method is not held to the expected one.
      if (!it->second.empty()) {
        EXPECT_EQ(m.method, expected_method) << m.name;
      }
      auto data = ReadMemberData(s, m, UINT64_MAX);
      // An ASSERT would not compile here, as it returns no value and the lambda must return a
      // ZipVisit. Hence the check and the separate return.
      EXPECT_TRUE(data.has_value());
      if (!data) return ZipVisit::kNext;
      MemorySink sink;
      EXPECT_EQ(UnzipMember(m.method, m.flags, *data, m.uncompressed_size, sink), UnzipStatus::kOk)
          << m.name;
      EXPECT_EQ(std::string(sink.bytes().begin(), sink.bytes().end()), it->second) << m.name;
      EXPECT_EQ(ZipCrc32(0, sink.bytes()), m.crc32) << m.name;
      return ZipVisit::kNext;
    });
    EXPECT_EQ(end, ZipWalkEnd::kEnd);
    // The comparisons above run only for members that were visited, so the count is what shows
    // that none was left out.
    EXPECT_EQ(seen, static_cast<int>(files_.size()));

    // Every archive gets an output folder of its own, outside src, so the extracted file is not
    // mixed with the sources.
    std::string out = dir_.Child("out-" + zip);
    std::filesystem::create_directories(out);
    ZipExtraction r = ExtractZipDescription(platform_, dir_.Child(zip), out);
    ASSERT_EQ(r.status, ZipExtractStatus::kWritten);
    EXPECT_TRUE(r.crc_matches);
    auto written = ReadWholeFile(platform_, out + "/FILE_ID.DIZ");
    // The output name is in upper case although the source name is not, which matters on a disk
    // that tells the two apart.
    EXPECT_EQ(written, files_["src/docs/file_id.diz"]);
    // The member's time is the source file's, to the two seconds DOS keeps.
    auto member_time = platform_.GetFileTime(out + "/FILE_ID.DIZ");
    auto source_time = platform_.GetFileTime(dir_.Child("src/docs/file_id.diz"));
    ASSERT_TRUE(member_time && source_time);
    EXPECT_EQ(member_time->date, source_time->date);
    // DOS time counts in steps of two seconds, so the difference of 1 allowed here is one such
    // step.
    EXPECT_LE(source_time->time - member_time->time, 1);
    EXPECT_EQ(ZipHasDescription(platform_, dir_.Child(zip)), 1);
  }

  PosixPlatform platform_;
  ScopedTempDir dir_;
  // Maps each path below the temporary folder to its content; CheckArchive compares the decoded
  // members against it.
  std::map<std::string, std::string> files_;
};

TEST_F(ZipRoundTripTest, Deflated) {
  // The archive is placed beside src, not in it, so that zip does not meet its own output while it
  // collects the files.
  ASSERT_EQ(platform_.RunCommand("zip -q -r -X ../deflated.zip .", dir_.Child("src"), {}), 0);
  CheckArchive("deflated.zip", 8);
}

TEST_F(ZipRoundTripTest, Stored) {
  ASSERT_EQ(platform_.RunCommand("zip -q -r -X -0 ../stored.zip .", dir_.Child("src"), {}), 0);
  CheckArchive("stored.zip", 0);
}

TEST_F(ZipRoundTripTest, StreamedWithDataDescriptors) {
  // Written to a pipe, zip cannot seek back: every member gets bit 3.
  ASSERT_EQ(
      platform_.RunCommand("zip -q -r -X -fd - . | cat > ../streamed.zip", dir_.Child("src"), {}),
      0);
  auto src = FileByteSource::Open(platform_, dir_.Child("streamed.zip"));
  ASSERT_NE(src, nullptr);
  int with_descriptor = 0;
  (void)WalkZip(*src, [&](const ZipMember& m, ByteSource&) {
    // Counts the members whose sizes had to come from the directory. Without at least one, the
    // test would pass without having tried that route.
    if (m.sizes_from_central) ++with_descriptor;
    return ZipVisit::kNext;
  });
  EXPECT_GT(with_descriptor, 0);
  CheckArchive("streamed.zip", 8);
}

}  // namespace

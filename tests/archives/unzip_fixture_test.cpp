// Every member of the fixture archives that we can decompress, checked
// against its CRC-32 and size. Reads ../shared/fixtures; skips without it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "archives/byte_source.h"
#include "archives/unzip.h"
#include "archives/zip_walk.h"
#include "base/ascii.h"

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty vector rather than an error, so the caller's check on
// the member count matters.
std::vector<uint8_t> ReadHostBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> FixtureArchives() {
  std::vector<fs::path> found;
  for (const char* dir : {"archives", "real/zip"}) {
    fs::path d = fs::path(KORVEX_FIXTURES_DIR) / dir;
    std::error_code ec;
    // With the error_code overload a missing directory gives an end iterator, so the loop body is
    // skipped instead of throwing; if both are missing the list stays empty and the test skips.
    for (const auto& e : fs::directory_iterator(d, ec)) {
      std::string ext = AsciiLowered(e.path().extension().string());
      if (ext == ".zip" || e.path().filename() == "libarchive-test_read_format_zip_sfx.exe") {
        found.push_back(e.path());
      }
    }
  }
  // Directory iteration order is unspecified; sorting keeps runs and their failure output in a
  // stable order.
  std::sort(found.begin(), found.end());
  return found;
}

// Members whose stored CRC is wrong on purpose (unzip -t reports them too).
bool KnownBadCrc(const fs::path& archive, const std::string& member) {
  return archive.filename() == "libarchive-test_read_format_zip.zip" && member == "file2";
}

TEST(UnzipFixtureTest, EveryMemberMatchesItsCrc) {
  std::vector<fs::path> archives = FixtureArchives();
  if (archives.empty()) GTEST_SKIP() << "no fixture archives under " << KORVEX_FIXTURES_DIR;
  std::map<int, int> decoded_by_method;
  for (const fs::path& path : archives) {
    std::vector<uint8_t> bytes = ReadHostBytes(path);
    MemoryByteSource src(bytes);
    int members = 0;
    ZipWalkEnd end = WalkZip(src, [&](const ZipMember& m, ByteSource& s) {
      ++members;
      // Skipped members have already been counted, so an archive holding only encrypted or
      // unsupported members still passes the member count check.
      if (m.encrypted() || !IsSupportedMethod(m.method)) return ZipVisit::kNext;
      auto data = ReadMemberData(s, m, UINT64_MAX);
      EXPECT_TRUE(data.has_value());
      // A fatal ASSERT can't be used in a lambda that returns a value, so the failure is recorded
      // above and the walk moves on.
      if (!data) return ZipVisit::kNext;
      CrcSink sink;
      UnzipStatus status = UnzipMember(m.method, m.flags, *data, m.uncompressed_size, sink);
      SCOPED_TRACE(path.filename().string() + " " + m.name + " method " + std::to_string(m.method));
      EXPECT_EQ(status, UnzipStatus::kOk) << UnzipStatusName(status);
      EXPECT_EQ(sink.written(), m.uncompressed_size);
      if (KnownBadCrc(path, m.name)) {
        // Expecting a mismatch makes the test fail if this exception ever stops being needed.
        EXPECT_NE(sink.crc32(), m.crc32);
      } else {
        EXPECT_EQ(sink.crc32(), m.crc32);
      }
      // Only a clean decode with a matching CRC counts, so a known bad member never vouches for
      // its method.
      if (status == UnzipStatus::kOk && sink.crc32() == m.crc32) ++decoded_by_method[m.method];
      return ZipVisit::kNext;
    });
    EXPECT_EQ(end, ZipWalkEnd::kEnd) << path.filename();
    EXPECT_GT(members, 0) << path.filename();
  }
  // Each method family has real members among the fixtures.
  for (int method : {0, 1, 2, 3, 4, 5, 6, 8}) {
    // A method that was never decoded has no entry; operator[] inserts 0 for it and the check
    // fails.
    EXPECT_GT(decoded_by_method[method], 0) << "method " << method;
  }
}

}  // namespace

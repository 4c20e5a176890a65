/*
 * Reads a fake file through FileByteSource in chosen sequences and compares the result with the
 * content it was made from. The source keeps a window of the file between reads, so one read could
 * disturb the next; each case therefore does its reads in order on one source.
 */
#include "archives/byte_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace {

constexpr size_t kWindow = FileByteSource::kWindowSize;

struct Read {
  uint64_t offset;
  size_t length;
};

struct WindowCase {
  const char* name;
  size_t file_size;
  std::vector<Read> reads;  // in this order, on one source
};

// googletest finds this overload by argument type and prints the name in place of raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class FileByteSourceTest : public ::testing::TestWithParam<WindowCase> {};

// Every read gives the file's bytes at its offset, whatever the reads
// before it left in the window.
TEST_P(FileByteSourceTest, ReadsGiveTheFileBytes) {
  const WindowCase& c = GetParam();
  std::string content;
  // i * 7 alone repeats every 256 bytes, which could hide a misplaced read. Adding i / 251 shifts
  // the pattern: byte 0 is 0, byte 256 is 1.
  for (size_t i = 0; i < c.file_size; ++i) content.push_back(static_cast<char>(i * 7 + i / 251));
  FakePlatform platform;
  platform.AddFile("DATA.BIN", content);
  std::unique_ptr<FileByteSource> src = FileByteSource::Open(platform, "DATA.BIN");
  ASSERT_NE(src, nullptr);
  for (const Read& r : c.reads) {
    std::vector<uint8_t> buf(r.length, 0xEE);
    std::optional<size_t> got = src->ReadAt(r.offset, buf);
    ASSERT_TRUE(got) << "at " << r.offset;
    // A read past the end is shortened, not failed: 30 bytes at kWindow + 90 in a file of kWindow
    // + 100 give 10.
    const size_t want =
        r.offset >= content.size() ? 0 : std::min<size_t>(r.length, content.size() - r.offset);
    ASSERT_EQ(*got, want) << "at " << r.offset;
    // substr throws when its start is beyond the string, hence the capped offset.
    EXPECT_EQ(
        std::string(buf.begin(), buf.begin() + static_cast<ptrdiff_t>(*got)),
        content.substr(static_cast<size_t>(std::min<uint64_t>(r.offset, content.size())), *got))
        << "at " << r.offset << " length " << r.length;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FileByteSourceTest,
    ::testing::Values(
        WindowCase{"HeadersInOneWindow", 3 * kWindow, {{0, 4}, {4, 26}, {30, 11}, {41, 100}}},
        WindowCase{"ReadCrossesTheWindowEnd", 3 * kWindow, {{0, 4}, {kWindow - 3, 10}}},
        WindowCase{"BackwardsIntoAnOldWindow",
                   3 * kWindow,
                   {{2 * kWindow + 5, 20}, {10, 20}, {2 * kWindow + 5, 20}}},
        WindowCase{"LargeReadAfterWindowPart", 4 * kWindow, {{100, 8}, {200, 2 * kWindow}}},
        WindowCase{"LargeReadPastTheEnd", kWindow + 100, {{0, 4}, {50, 3 * kWindow}}},
        WindowCase{"SmallReadPastTheEnd", kWindow + 100, {{kWindow + 90, 30}, {kWindow + 100, 4}}},
        WindowCase{"ReadBeyondTheEnd", 500, {{600, 4}, {0, 4}, {499, 4}}},
        WindowCase{"EmptyFile", 0, {{0, 12}, {0, 0}}},
        WindowCase{"EmptyReadInsideTheFile", 100, {{10, 0}, {10, 4}}}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

}  // namespace

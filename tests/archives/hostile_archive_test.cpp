// Archives built to hurt the readers: a description that inflates to
// gigabytes, sizes past the end, and RAR headers that would make a reader
// step in place. The truncation sweeps are in each reader's own test.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "archives/byte_source.h"
#include "archives/rar_reader.h"
#include "archives/zip_reader.h"
#include "base/little_endian.h"
#include "base/log.h"
#include "support/fake_platform.h"
#include "support/rar_builder.h"
#include "zip_test_util.h"

namespace {

using zip_test::ZipBytes;

// A raw deflate stream of COPIES MiB of blanks, built from one fully flushed
// MiB repeated, so it takes no time to make however much it inflates to.
std::string BlankBomb(uint32_t copies) {
  const std::string mib(1u << 20, ' ');
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string piece(deflateBound(&z, mib.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mib.data()));
  z.avail_in = static_cast<uInt>(mib.size());
  z.next_out = reinterpret_cast<Bytef*>(piece.data());
  z.avail_out = static_cast<uInt>(piece.size());
  deflate(&z, Z_FULL_FLUSH);
  piece.resize(z.total_out);
  deflateEnd(&z);
  std::string stream;
  stream.reserve(piece.size() * copies + 8);
  for (uint32_t i = 0; i < copies; ++i) stream += piece;
  stream += std::string("\x03\x00", 2);  // a final, empty fixed-Huffman block
  return stream;
}

// A ZIP of one deflated member whose sizes say what the stream inflates to.
std::vector<uint8_t> StoredStreamZip(const std::string& name, const std::string& stream,
                                     uint32_t inflated) {
  auto le16 = [](std::string& s, uint32_t v) { AppendLe16(s, static_cast<uint16_t>(v)); };
  auto le32 = [](std::string& s, uint32_t v) { AppendLe32(s, v); };
  std::string out;
  le32(out, 0x04034B50);
  le16(out, 20);
  le16(out, 0);
  le16(out, 8);
  le16(out, 0);
  le16(out, 0x1E81);
  le32(out, 0);  // the CRC is never reached
  le32(out, static_cast<uint32_t>(stream.size()));
  le32(out, inflated);
  le16(out, static_cast<uint32_t>(name.size()));
  le16(out, 0);
  out += name;
  out += stream;
  uint32_t central = static_cast<uint32_t>(out.size());
  le32(out, 0x02014B50);
  le16(out, 20);
  le16(out, 20);
  le16(out, 0);
  le16(out, 8);
  le16(out, 0);
  le16(out, 0x1E81);
  le32(out, 0);
  le32(out, static_cast<uint32_t>(stream.size()));
  le32(out, inflated);
  le16(out, static_cast<uint32_t>(name.size()));
  le16(out, 0);
  le16(out, 0);
  le16(out, 0);
  le16(out, 0);
  le32(out, 0x20);
  le32(out, 0);
  out += name;
  uint32_t central_size = static_cast<uint32_t>(out.size()) - central;
  le32(out, 0x06054B50);
  le16(out, 0);
  le16(out, 0);
  le16(out, 1);
  le16(out, 1);
  le32(out, central_size);
  le32(out, central);
  le16(out, 0);
  return std::vector<uint8_t>(out.begin(), out.end());
}

class HostileArchiveTest : public ::testing::Test {
 protected:
  HostileArchiveTest() : console_(platform_, false), log_(platform_, console_) {
    LogSwitchTable t{};
    for (auto& module : t)
      for (int level = 0; level < 6; ++level) module[level] = 1;
    log_.SetSwitches(t);
    SetActiveLog(&log_);
    EXPECT_TRUE(log_.Open("korvex.log"));
  }
  ~HostileArchiveTest() override { SetActiveLog(nullptr); }

  FakePlatform platform_;
  Console console_;
  Log log_;
  StatusScreen screen_;
};

TEST_F(HostileArchiveTest, DescriptionInflatingToGigabytesIsCutAtTheLimit) {
  std::string stream = BlankBomb(4095);  // 4095 MiB
  ASSERT_LT(stream.size(), 8u << 20);
  auto zip = StoredStreamZip("FILE_ID.DIZ", stream, 0xFFF00000u);
  MemoryByteSource src(zip);
  auto start = std::chrono::steady_clock::now();
  ZipExtraction r = ExtractZipDescription(platform_, src, "bomb.zip", "/tmp", screen_);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.unzip, UnzipStatus::kOutputLimit);
  ASSERT_TRUE(platform_.Content("/tmp/FILE_ID.DIZ"));
  EXPECT_EQ(platform_.Content("/tmp/FILE_ID.DIZ")->size(), kZipDescriptionLimit);
  // It stops at the limit rather than inflating the rest, and says so.
  EXPECT_LT(took, std::chrono::seconds(20));
  log_.Close();
  EXPECT_NE(
      platform_.Content("korvex.log")
          .value_or("")
          .find("  BOMB.ZIP: the description is larger than 1048576 bytes, the rest is refused"),
      std::string::npos);
}

TEST_F(HostileArchiveTest, MemberCutShortIsLogged) {
  auto zip = ZipBytes()
                 .Member({.name = "FILE_ID.DIZ",
                          .content = std::string(3000, 'd'),
                          .local_compressed = 1u << 30})
                 .Build();
  MemoryByteSource src(zip);
  ZipExtraction r = ExtractZipDescription(platform_, src, "cut.zip", "/tmp", screen_);
  EXPECT_EQ(r.status, ZipExtractStatus::kWritten);
  EXPECT_FALSE(r.crc_matches);
  log_.Close();
  EXPECT_NE(platform_.Content("korvex.log")
                .value_or("")
                .find("  CUT.ZIP: the description is damaged or cut short, only what could be read "
                      "is used"),
            std::string::npos);
}

struct RarLoopCase {
  const char* name;
  uint16_t head_size;
};

class HostileRarLoopTest : public HostileArchiveTest,
                           public ::testing::WithParamInterface<RarLoopCase> {};

// A header that does not move the walk forward is damage, not a loop.
TEST_P(HostileRarLoopTest, HeaderThatDoesNotAdvanceEndsTheWalk) {
  std::string rar = RarBytes()
                        .Main()
                        .Block({.type = 0x7A, .head_size = GetParam().head_size})
                        .File({.name = "FILE_ID.DIZ", .data = "d"})
                        .Build();
  MemoryByteSource src(rar);
  int visits = 0;
  RarWalkStatus status = WalkRar(src, [&](const RarMember&) {
    ++visits;
    return RarVisit::kContinue;
  });
  EXPECT_NE(status, RarWalkStatus::kEnd);
  EXPECT_EQ(visits, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileRarLoopTest,
                         ::testing::Values(RarLoopCase{"SizeZero", 0}, RarLoopCase{"SizeOne", 1},
                                           RarLoopCase{"SizeSix", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

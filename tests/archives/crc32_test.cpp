/*
 * Checks the CRC-32 helpers against the standard check value for "123456789" and pins down which
 * of them invert the value themselves.
 */
#include "archives/crc32.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Crc32, StandardCheckValue) {
  const std::string check = "123456789";
  // The caller inverts: start from all ones, then invert the result.
  uint32_t crc = 0xFFFFFFFF;
  for (char c : check) Crc32Update(static_cast<uint8_t>(c), crc);
  EXPECT_EQ(~crc, 0xCBF43926u);
  EXPECT_EQ(~Crc32Block(0xFFFFFFFF, reinterpret_cast<const uint8_t*>(check.data()), 9),
            0xCBF43926u);
  uint32_t from_zero = 0;
  Crc32Update(0, from_zero);
  EXPECT_EQ(from_zero, 0u);  // no inversion inside
}

// 65536 has zero low 16 bits, so no byte is counted and the value stays; 65537 counts as 1.
TEST(Crc32Block, UsesLow16BitsOfCount) {
  std::vector<uint8_t> bytes(65537, 0x5A);
  EXPECT_EQ(Crc32Block(0x12345678, bytes.data(), 65536), 0x12345678u);
  uint32_t one = 0x12345678;
  Crc32Update(0x5A, one);
  EXPECT_EQ(Crc32Block(0x12345678, bytes.data(), 65537), one);
  uint32_t all = 0x12345678;
  for (size_t i = 0; i < 65535; ++i) Crc32Update(0x5A, all);
  EXPECT_EQ(Crc32Block(0x12345678, bytes.data(), 65535), all);
}

// The inversion happens inside, so one call's result can start the next, and empty input returns
// it unchanged.
TEST(ZipCrc32, CheckValueInOneBlockOrPieces) {
  const std::string_view check = "123456789";
  EXPECT_EQ(ZipCrc32(0, Bytes(check)), 0xCBF43926u);
  EXPECT_EQ(ZipCrc32(ZipCrc32(0, Bytes(check.substr(0, 4))), Bytes(check.substr(4))), 0xCBF43926u);
  EXPECT_EQ(ZipCrc32(0xCBF43926u, {}), 0xCBF43926u);
  EXPECT_EQ(ZipCrc32(0, {}), 0u);
}

}  // namespace

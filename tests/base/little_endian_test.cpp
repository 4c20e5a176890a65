/*
 * Checks that 16-bit and 32-bit values are read and written low byte first, in strings, byte
 * arrays and raw buffers.
 */
#include "base/little_endian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

// Bytes of 0x80 and above must not spread their sign through char.
TEST(LittleEndianTest, ReadsLowByteFirst) {
  const std::string text("\x01\x78\x56\x34\x12\xFF\xFE\xFD\xFC", 9);
  const std::array<uint8_t, 9> bytes = {0x01, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFE, 0xFD, 0xFC};
  // The odd offset makes these unaligned reads: bytes 0x78 0x56 at offset 1 give 0x5678.
  EXPECT_EQ(Le16(text, 1), 0x5678u);
  EXPECT_EQ(Le32(text, 1), 0x12345678u);
  EXPECT_EQ(Le16(text, 5), 0xFEFFu);
  EXPECT_EQ(Le32(text, 5), 0xFCFDFEFFu);
  EXPECT_EQ(Le16(bytes, 1), 0x5678u);
  EXPECT_EQ(Le32(bytes, 1), 0x12345678u);
  EXPECT_EQ(Le16(bytes, 5), 0xFEFFu);
  EXPECT_EQ(Le32(bytes, 5), 0xFCFDFEFFu);
}

TEST(LittleEndianTest, WritesWhatItReads) {
  std::string out = "x";
  AppendLe16(out, 0xBEEF);
  AppendLe32(out, 0x80FF0102);
  // Appending keeps what the string held: 1 + 2 + 4 = 7 bytes.
  EXPECT_EQ(out, std::string("x\xEF\xBE\x02\x01\xFF\x80", 7));

  std::array<uint8_t, 6> block{};
  PutLe16(block.data(), 0xA55A);
  // Starts at byte 2, right behind the 16-bit value.
  PutLe32(block.data() + 2, 0xDEADBEEF);
  EXPECT_EQ(Le16(block, 0), 0xA55Au);
  EXPECT_EQ(Le32(block, 2), 0xDEADBEEFu);
  char chars[4];
  PutLe32(chars, 0xDEADBEEF);
  EXPECT_EQ(std::string(chars, 4), "\xEF\xBE\xAD\xDE");
}

}  // namespace

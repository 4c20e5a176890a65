#include "base/cp437.h"

#include <gtest/gtest.h>

namespace {

// Decodes one UTF-8 character of at most three bytes.
char32_t CodePointOf(std::string_view u) {
  auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(u[i])); };
  if (u.size() == 1) return b(0);
  if (u.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

TEST(Cp437, UpperHalfRoundTrips) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    char32_t cp = CodePointOf(Cp437ToUtf8(static_cast<unsigned char>(b)));
    EXPECT_GE(cp, 0x80u) << "byte 0x" << std::hex << b;
    EXPECT_EQ(UnicodeToCp437(cp), static_cast<unsigned char>(b)) << "byte 0x" << std::hex << b;
  }
}

TEST(Cp437, AsciiIsItself) {
  for (char32_t cp = 0; cp < 0x80; ++cp) EXPECT_EQ(UnicodeToCp437(cp), cp) << uint32_t{cp};
}

TEST(Cp437, CharactersItLacks) {
  // The PC glyphs of the control bytes are shown, never converted to: a
  // white circle must not become a TAB.
  for (char32_t cp : {0x25CBu, 0x263Au, 0x2302u, 0x2019u, 0x20ACu, 0xFFFDu, 0x1F600u}) {
    EXPECT_EQ(UnicodeToCp437(cp), std::nullopt) << std::hex << uint32_t{cp};
  }
}

}  // namespace

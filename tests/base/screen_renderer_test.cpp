/*
 * Pins the exact bytes ScreenRenderer produces for an 80 by 25 ScreenBuffer. Update remembers what
 * it last sent and returns only the difference, so the tests feed it screens in turn and compare
 * the strings. Enter switches the terminal over and wipes that memory; Leave undoes the modes. Two
 * parameter tables check the translation of single attribute and character bytes.
 */
#include "base/screen_renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScreenRendererTest, FirstUpdateAfterEnterSendsEveryCell) {
  ScreenRenderer renderer(false);
  ScreenBuffer screen;
  std::string enter = renderer.Enter();
  EXPECT_EQ(enter, "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J");
  std::string out = renderer.Update(screen);
  // One colour; each row placed on its own, as the terminal does not wrap.
  std::string expected = "\x1b[1;1H\x1b[0;37;40m" + std::string(80, ' ');
  for (int row = 2; row <= 25; ++row) {
    expected += "\x1b[" + std::to_string(row) + ";1H" + std::string(80, ' ');
  }
  EXPECT_EQ(out, expected);
  // Update has recorded the cells it sent, so the same screen again yields an empty string.
  EXPECT_EQ(renderer.Update(screen), "");
}

TEST(ScreenRendererTest, OnlyChangedCellsAreSent) {
  ScreenRenderer renderer(true);
  ScreenBuffer screen;
  (void)renderer.Update(screen);
  screen.WriteChars(2, 10, "ab", 0x1E);
  screen.WriteChars(24, 79, "\xCD", 0x1B);
  // Buffer positions count from 0 and terminal positions from 1, so (2, 10) becomes 3;11 and (24,
  // 79) becomes 25;80.
  EXPECT_EQ(renderer.Update(screen),
            "\x1b[3;11H\x1b[0;93;44mab\x1b[25;80H\x1b[0;96;44m\xe2\x95\x90");
  // A second draw starts from nothing known again: everything is sent.
  (void)renderer.Enter();
  ScreenRenderer fresh(true);
  EXPECT_EQ(renderer.Update(screen), fresh.Update(screen));
}

struct SgrCase {
  const char* name;
  uint8_t attr;
  const char* sgr;
};

class ScreenRendererSgrTest : public ::testing::TestWithParam<SgrCase> {};

TEST_P(ScreenRendererSgrTest, PcColoursBecomeAnsiColours) {
  EXPECT_EQ(ScreenRenderer::Sgr(GetParam().attr), GetParam().sgr);
}

// The low four bits are the foreground, the high four the background. PC colours keep blue in bit
// 0 and red in bit 2, ANSI the reverse, so 0x46 gives 33 on 41. Bit 3 picks the bright range: 0xE1
// gives 34 on 103.
INSTANTIATE_TEST_SUITE_P(Cases, ScreenRendererSgrTest,
                         ::testing::Values(SgrCase{"LightGreyOnBlack", 0x07, "\x1b[0;37;40m"},
                                           SgrCase{"BlackOnBlack", 0x00, "\x1b[0;30;40m"},
                                           SgrCase{"CyanOnBlue", 0x13, "\x1b[0;36;44m"},
                                           SgrCase{"LightGreenOnBlue", 0x1A, "\x1b[0;92;44m"},
                                           SgrCase{"LightRedOnBlue", 0x1C, "\x1b[0;91;44m"},
                                           SgrCase{"LightMagentaOnBlue", 0x1D, "\x1b[0;95;44m"},
                                           SgrCase{"WhiteOnBlue", 0x1F, "\x1b[0;97;44m"},
                                           SgrCase{"BrownOnRed", 0x46, "\x1b[0;33;41m"},
                                           SgrCase{"BrightBackground", 0xE1, "\x1b[0;34;103m"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct GlyphCase {
  const char* name;
  uint8_t ch;
  const char* utf8;
  const char* plain;
};

class ScreenRendererGlyphTest : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(ScreenRendererGlyphTest, CellsNeverSendAControl) {
  EXPECT_EQ(ScreenRenderer(true).Glyph(GetParam().ch), GetParam().utf8);
  EXPECT_EQ(ScreenRenderer(false).Glyph(GetParam().ch), GetParam().plain);
}

// Bytes below 0x20 are pictures on a PC screen but commands to a terminal. The UTF-8 renderer
// sends the picture, the plain one a space; high bytes pass through the plain one unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenRendererGlyphTest,
    ::testing::Values(GlyphCase{"Zero", 0x00, " ", " "}, GlyphCase{"Letter", 'K', "K", "K"},
                      GlyphCase{"FullBlock", 0xDB, "\xe2\x96\x88", "\xDB"},
                      GlyphCase{"Shade", 0xB1, "\xe2\x96\x92", "\xB1"},
                      GlyphCase{"Escape", 0x1B, "\xe2\x86\x90", " "},
                      GlyphCase{"LineFeed", 0x0A, "\xe2\x97\x99", " "},
                      GlyphCase{"CarriageReturn", 0x0D, "\xe2\x99\xaa", " "},
                      GlyphCase{"Bell", 0x07, "\xe2\x80\xa2", " "},
                      GlyphCase{"Diamond", 0x04, "\xe2\x99\xa6", " "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenRendererTest, LeaveGivesBackColoursCursorAndNormalScreen) {
  // Leave resets the colours first and leaves the alternate screen last.
  EXPECT_EQ(ScreenRenderer::Leave(), "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l");
}

}  // namespace

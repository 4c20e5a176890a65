/*
 * Checks the way from a program's CP437 bytes to what stdout receives. The first tests cover the
 * conversion table alone; the later ones write through a Console on a FakePlatform and compare the
 * captured bytes. Whether bytes are translated depends on the platform's terminal and UTF-8
 * settings, and colour sequences also need a colour build. The last test covers the current
 * console that ConsolePrint writes to.
 */
#include "base/console.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "support/fake_platform.h"

namespace {

TEST(Cp437, GlyphsOfTheProgramsTexts) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0xC4, "\u2500"},
      {0xF9, "\u2219"},
      {0xFB, "\u221A"},
      {0x04, "\u2666"},
      {0xDB, "\u2588"},
      {0xB1, "\u2592"},
      {0xB3, "\u2502"},
      {0xDA, "\u250C"},
      {0xBF, "\u2510"},
      {0xC0, "\u2514"},
      {0xD9, "\u2518"},
      {0xCD, "\u2550"},
      {0x10, "\u25BA"},
      {0x7F, "\u2302"},
      {0x80, "\u00C7"},
      {0x9E, "\u20A7"},
      {0xE1, "\u00DF"},
      {0xFA, "\u00B7"},
      {0xFE, "\u25A0"},
      {0xFF, "\u00A0"},
      {'A', "A"},
      {'~', "~"},
      {0x00, " "},
      // Bytes a terminal acts on stay themselves.
      {0x07, "\a"},
      {0x08, "\b"},
      {0x09, "\t"},
      {0x0A, "\n"},
      {0x0D, "\r"},
      {0x1B, "\x1b"},
  };
  for (const Case& c : cases) {
    // The byte goes through int because a stream would print an unsigned char as a character, not
    // as a hex number.
    EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << "byte 0x" << std::hex << int{c.byte};
  }
}

TEST(Cp437, EveryByteIsValidUtf8) {
  for (int b = 0; b < 256; ++b) {
    std::string_view u = Cp437ToUtf8(static_cast<unsigned char>(b));
    ASSERT_FALSE(u.empty()) << b;
    unsigned char lead = static_cast<unsigned char>(u[0]);
    // The first byte of a UTF-8 character tells its length: below 0x80 one byte, below 0xE0 two,
    // else three. CP437 needs no four-byte characters. 0xC4 becomes U+2500, stored as E2 94 80, so
    // three are expected.
    size_t expected = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    EXPECT_EQ(u.size(), expected) << b;
  }
  EXPECT_EQ(Cp437StringToUtf8("\xC4 ok\x04\n"), "\u2500 ok\u2666\n");
}

TEST(Console, WhatStdoutReceives) {
  // Holds box drawing bytes, the level mark 0x04 and an accented letter, so a translated line
  // differs from an unchanged one in each of these.
  const std::string text = "\xDA\xC4\xBF level\x04 caf\x82\n";
  struct Case {
    const char* name;
    bool terminal;
    bool utf8;
    bool colour_build;
    std::string expected;
  };
  // Translation and colour are decided apart: a terminal that is not in UTF-8 still gets the
  // colour sequences, but the text bytes go out as they are.
  const Case cases[] = {
      {"pipe: bytes unchanged, no colours", false, true, true, text},
      {"terminal in UTF-8: translated, coloured", true, true, true,
       "\x1b[93m\x1b[44m\u250C\u2500\u2510 level\u2666 caf\u00E9\n"},
      {"plain build on a terminal: no colours", true, true, false,
       "\u250C\u2500\u2510 level\u2666 caf\u00E9\n"},
      {"terminal not in UTF-8: bytes unchanged", true, false, true, "\x1b[93m\x1b[44m" + text},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.SetTerminal(c.terminal, c.utf8);
    Console console(platform, c.colour_build);
    console.SetForeground(14);
    console.SetBackground(1);
    console.Write(text);
    EXPECT_EQ(platform.stdout_text(), c.expected) << c.name;
    // The attribute is the PC form, background in the high four bits and foreground in the low: 1
    // * 16 + 14 = 0x1E. It is kept up to date even where no sequence is written, as on a pipe.
    EXPECT_EQ(console.attribute(), 0x1E) << c.name;
  }
}

TEST(Console, PcColoursAsAnsi) {
  struct Case {
    int colour;
    const char* foreground;
    const char* background;
  };
  // PC colours count blue as 1 and red as 4, ANSI the other way round, so 1 maps to 34 and 4 to
  // 31. Colours 8 to 15 use the bright ranges from 90 and 100.
  const Case cases[] = {
      {0, "30", "40"},   {1, "34", "44"},   {2, "32", "42"},   {3, "36", "46"},
      {4, "31", "41"},   {5, "35", "45"},   {6, "33", "43"},   {7, "37", "47"},
      {8, "90", "100"},  {9, "94", "104"},  {10, "92", "102"}, {11, "96", "106"},
      {12, "91", "101"}, {13, "95", "105"}, {14, "93", "103"}, {15, "97", "107"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.SetTerminal(true, true);
    Console console(platform, true);
    console.SetForeground(c.colour);
    console.SetBackground(c.colour);
    EXPECT_EQ(platform.stdout_text(),
              std::string("\x1b[") + c.foreground + "m\x1b[" + c.background + "m")
        << "colour " << c.colour;
  }
}

TEST(Console, PrintCutsAt1023Characters) {
  FakePlatform platform;
  Console console(platform, false);
  std::string long_text(2000, 'k');
  console.Print("[%s]", long_text.c_str());
  // The limit counts the formatted text, not the argument: the opening bracket takes one of the
  // 1023 places, 1022 letters follow, and the closing bracket is lost.
  EXPECT_EQ(platform.stdout_text(), "[" + std::string(1022, 'k'));
  platform.ClearStdout();
  console.Print("%s %d\n", "[ERROR] line", 12);
  EXPECT_EQ(platform.stdout_text(), "[ERROR] line 12\n");
}

TEST(Console, ScopedConsoleRoutesConsolePrint) {
  FakePlatform outer_platform, inner_platform;
  Console outer(outer_platform, false), inner(inner_platform, false);
  {
    ScopedConsole use_outer(outer);
    ConsolePrint("a%d", 1);
    {
      ScopedConsole use_inner(inner);
      ConsolePrint("b%d", 2);
      // Compared by address, since two consoles could hold equal state and still be different
      // objects.
      EXPECT_EQ(&TheConsole(), &inner);
    }
    ConsolePrint("c%d", 3);
    EXPECT_EQ(&TheConsole(), &outer);
  }
  // Once the outer scope has ended, its console must no longer be current, or later prints would
  // reach an object about to be destroyed.
  EXPECT_NE(&TheConsole(), &outer);
  EXPECT_EQ(outer_platform.stdout_text(), "a1c3");
  EXPECT_EQ(inner_platform.stdout_text(), "b2");
}

}  // namespace

/*
 * Converts between CP437 and Unicode with tables worked out at compile time. Both directions start
 * from the same upper-half table: one expands it, with the control glyphs and ASCII, into ready
 * UTF-8 for all 256 bytes, the other sorts it by code point for binary search. Control glyphs
 * enter only the first, so the way back does not know them.
 */
#include "base/cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// CP437 bytes 0x80-0xFF as Unicode, from the Unicode consortium's mapping
// (VENDORS/MICSFT/PC/CP437.TXT) as iconv has it; scripts/cp437_table.sh
// prints it again and checks it.
// clang-format off
constexpr std::array<char16_t, 128> kUpperHalf = {
    // generated: begin
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
    // generated: end
};
// clang-format on

// What a PC screen shows for the bytes below 0x20 and for 0x7F. The mapping
// above calls them control characters; they are only ever shown, never
// converted to. 0x00 shows as a blank cell; BEL, BS, TAB, LF, CR and ESC
// are left to the terminal.
constexpr std::array<char16_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x0007, 0x0008, 0x0009, 0x000A,
    0x2642, 0x2640, 0x000D, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x001B, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t kDeleteGlyph = 0x2302;

// Three bytes are enough, since each code point in the tables is a single char16_t and none is a
// surrogate.
struct Utf8Glyph {
  std::array<char, 3> bytes{};
  uint8_t size = 0;
};

constexpr Utf8Glyph EncodeUtf8(char16_t cp) {
  Utf8Glyph g;
  if (cp < 0x80) {
    g.bytes[0] = static_cast<char>(cp);
    g.size = 1;
  } else if (cp < 0x800) {
    // Two bytes carry 5 + 6 bits: 0x00E9 becomes 0xC3 0xA9.
    g.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    g.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    g.size = 2;
  } else {
    // Three bytes carry 4 + 6 + 6 bits: 0x2500 becomes 0xE2 0x94 0x80.
    g.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    g.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    g.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    g.size = 3;
  }
  return g;
}

constexpr char16_t ShownCodePoint(int byte) {
  if (byte < 0x20) return kControlGlyphs[byte];
  // Must come before the ASCII test below, which would let 0x7F through as itself.
  if (byte == 0x7F) return kDeleteGlyph;
  if (byte < 0x80) return static_cast<char16_t>(byte);
  return kUpperHalf[byte - 0x80];
}

constexpr std::array<Utf8Glyph, 256> MakeGlyphs() {
  std::array<Utf8Glyph, 256> glyphs{};
  for (int b = 0; b < 256; ++b) glyphs[b] = EncodeUtf8(ShownCodePoint(b));
  return glyphs;
}
constexpr std::array<Utf8Glyph, 256> kGlyphs = MakeGlyphs();

struct Reverse {
  char16_t code_point;
  unsigned char byte;
};

// Pairs each upper-half code point with 0x80 plus its index, then sorts by code point, the order
// that lower_bound in UnicodeToCp437 relies on. Index 2 holds 0x00E9, so that pair carries byte
// 0x82.
constexpr std::array<Reverse, 128> MakeReverse() {
  std::array<Reverse, 128> reverse{};
  for (int i = 0; i < 128; ++i) {
    reverse[i] = {kUpperHalf[i], static_cast<unsigned char>(0x80 + i)};
  }
  std::sort(reverse.begin(), reverse.end(),
            [](const Reverse& a, const Reverse& b) { return a.code_point < b.code_point; });
  return reverse;
}
constexpr std::array<Reverse, 128> kReverse = MakeReverse();

}  // namespace

// The view points into the static table, so it stays valid for the whole run.
std::string_view Cp437ToUtf8(unsigned char byte) {
  const Utf8Glyph& g = kGlyphs[byte];
  return std::string_view(g.bytes.data(), g.size);
}

std::string Cp437StringToUtf8(std::string_view bytes) {
  std::string out;
  // Only a lower bound: a byte can grow to three in UTF-8, and the string then grows by itself.
  out.reserve(bytes.size());
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    // Printable ASCII is the same in both encodings and skips the table.
    if (byte < 0x80 && byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else {
      out += Cp437ToUtf8(byte);
    }
  }
  return out;
}

std::optional<unsigned char> UnicodeToCp437(char32_t code_point) {
  // Control codes pass here as themselves too, not by their glyphs.
  if (code_point < 0x80) return static_cast<unsigned char>(code_point);
  auto it = std::lower_bound(
      kReverse.begin(), kReverse.end(), code_point,
      [](const Reverse& r, char32_t cp) { return static_cast<char32_t>(r.code_point) < cp; });
  // lower_bound stops at the first code point not below the one sought, which may be a larger one,
  // so equality still has to be checked.
  if (it == kReverse.end() || it->code_point != code_point) return std::nullopt;
  return it->byte;
}

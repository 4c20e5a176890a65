#pragma once

#include <optional>
#include <string>
#include <string_view>

// The UTF-8 form of one CP437 byte. Control bytes show their PC glyph (the
// level mark 0x04 is a diamond), except the ones a terminal acts on: BEL, BS,
// TAB, LF, CR and ESC stay themselves.
std::string_view Cp437ToUtf8(unsigned char byte);
std::string Cp437StringToUtf8(std::string_view bytes);

// The CP437 byte of a Unicode character: ASCII as itself, 0x80-0xFF by the
// same table as above; nullopt when CP437 has no such character (the PC
// glyphs of the control bytes included).
std::optional<unsigned char> UnicodeToCp437(char32_t code_point);

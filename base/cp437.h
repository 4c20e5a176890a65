#pragma once

#include <string>
#include <string_view>

// The UTF-8 form of one CP437 byte. Control bytes show their PC glyph (the
// level mark 0x04 is a diamond), except the ones a terminal acts on: BEL, BS,
// TAB, LF, CR and ESC stay themselves.
std::string_view Cp437ToUtf8(unsigned char byte);
std::string Cp437StringToUtf8(std::string_view bytes);

#pragma once
// Texts that come with uploads (description files, upload header files),
// written by tools of any decade, brought to the board's CP437.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/platform.h"

// The text before its first Ctrl-Z (0x1A), the DOS end of text, and without
// a SAUCE record at its end: the 128 bytes from "SAUCE00" and the COMNT
// block of 64-byte lines that the record announces just before it.
std::string_view UploadTextBody(std::string_view text);

// A text that is valid UTF-8 and holds a multi-byte sequence in CP437: a
// leading byte-order mark dropped, CP437's own characters as their bytes,
// quotes, dashes and the ellipsis as plain ASCII, anything else as '?'.
// Any other text is CP437 already and comes back as it is.
std::string Utf8ToCp437(std::string_view text);

// UploadTextBody, then Utf8ToCp437.
std::string UploadTextToCp437(std::string_view text);

// The bytes of FILE up to its end, a read error or LIMIT bytes.
std::string ReadUploadBytes(InputFile& file, size_t limit = SIZE_MAX);

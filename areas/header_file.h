#pragma once
// Upload header files: FOO.hdr beside FOO.ZIP keeps the head of the message
// the file came with, and an AUTOUUE definition builds a description from it.

#include <string>
#include <string_view>

#include "base/macro_string.h"
#include "base/memory_tally.h"
#include "base/platform.h"
#include "config/wrap_def.h"
#include "model/file_record.h"

// The header fields AREA, FROM and SUBJ hold at most this many characters.
inline constexpr size_t kHeaderFieldMax = 249;

// The path with its extension (a dot among the last four characters)
// replaced by ".hdr", or with ".hdr" appended.
std::string HeaderPath(std::string_view path);

// Clears DEF's header fields and fills them from the first four lines of the
// header file at PATH (made CP437 by UploadTextToCp437), makes them the
// values of AREA, FROM, SUBJ, UDATE and UTIME, and returns DEF's DESC lines expanded. Empty when
// the file does not open or DEF has no DESC lines.
[[nodiscard]] DescLines ReadHeaderDescription(Platform& platform, std::string_view path,
                                              AutoUueDef& def, MacroValues& macros,
                                              MemoryTally& tally);

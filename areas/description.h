#pragma once
// Description files read into lines, and descriptions reshaped by an area's
// WRAP definition.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/memory_tally.h"
#include "base/platform.h"
#include "config/config.h"
#include "config/wrap_def.h"
#include "model/file_record.h"

// Reads the text file at PATH, made CP437 by UploadTextToCp437, line by line
// with WGets, drops the lines equal to a BBS.DESC_KILL text (ASCII case
// ignored) and the empty lines at the end, and deletes the file. Empty when the file cannot be
// opened (it then stays) or yields no line.
[[nodiscard]] DescLines ReadDescFile(std::string_view path, const Config& config, FileSystem& files,
                                     MemoryTally& tally);

// CHECK: whether the description may be touched. "N" never; "A" only when
// every byte lies in 31-175 or 224-240, which keeps drawings and control
// characters as they are.
[[nodiscard]] bool CheckDescription(const DescLines& lines, uint8_t check_mode);

// REPLACE_STR in place (the line keeps its length: a longer replacement is
// cut, a shorter one padded with blanks), then STRIP "I" with "C" and LEAVE.
void ReplaceAndStrip(std::string& line, const WrapDef& wrap);

// Joins the lines into one text and splits it again into lines shorter than
// WIDTH characters; a word of WIDTH or more characters gets a line of its
// own. The last line may be empty. Each new line is counted in TALLY.
[[nodiscard]] DescLines Rewrap(const DescLines& lines, uint16_t width, MemoryTally& tally);

// CheckDescription, then ReplaceAndStrip on every line and, with WRAP_LEN,
// Rewrap in place of the old lines.
void ManipulateDescription(DescLines& lines, const WrapDef& wrap, MemoryTally& tally);

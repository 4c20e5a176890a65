#pragma once
// BBS.WRAP and BBS.AUTOUUE_HDR definitions: rules attached to areas by mask.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/macro_string.h"

// Masks read from a BBS.WRAP or BBS.AUTOUUE_HDR line; further ones are
// ignored.
inline constexpr size_t kMaxDefinitionMasks = 10;

// checkMode bits (CHECK letters).
inline constexpr uint8_t kCheckAccepted = 0x01;  // A
inline constexpr uint8_t kCheckNever = 0x02;     // N
// stripMode bits (STRIP letters).
inline constexpr uint8_t kStripA = 0x01;
inline constexpr uint8_t kStripI = 0x02;
inline constexpr uint8_t kStripC = 0x04;

struct WrapDef {
  std::vector<std::string> masks;  // matched against fullTag and downloadPath
  uint8_t check_mode = 0;
  uint8_t strip_mode = 0;
  std::string leave;  // characters stripping leaves in place
  // REPLACE_STR pairs: first the text to replace, second its replacement
  // (empty when not given).
  std::vector<std::pair<std::string, std::string>> replace;
  uint16_t wrap_len = 0;  // 0: no re-wrapping
};

// hdrFlags bits.
inline constexpr uint8_t kHdrAddDiz = 0x01;
inline constexpr uint8_t kHdrAddHdr = 0x02;
inline constexpr uint8_t kHdrDelHdr = 0x04;
inline constexpr uint8_t kHdrDelAdd = 0x08;  // DEL_HDR Add; nothing reads it

struct AutoUueDef {
  std::vector<std::string> masks;
  uint8_t hdr_flags = 0;
  // Fields of the header file last read for this definition.
  std::string hdr_area;
  std::string hdr_date;  // 8 characters
  std::string hdr_time;  // 5 characters
  std::string hdr_from;
  std::string hdr_subj;
  std::vector<MacroString> desc_lines;
};

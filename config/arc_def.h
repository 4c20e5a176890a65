#pragma once
// How one kind of archive is treated: ARC.RAR, ARC.ZIP and each ARC.EXTERNAL.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/macro_string.h"

struct ArcDef {
  // Description lines for an archive in which no description file was found.
  std::vector<MacroString> no_desc;
  // The external format's name for log lines; empty for RAR and ZIP.
  std::string name;
  // IDENT: the signature's offset in the file and its bytes. No bytes (no
  // IDENT line) matches every file the definition is tried on.
  int32_t ident_offset = 0;
  std::vector<uint8_t> ident_bytes;
  std::optional<MacroString> extract;  // RAR and external
  std::optional<MacroString> add;      // RAR and ZIP
  // The block's first NO_DESC text as written, to recognise a description
  // that came from it.
  std::string no_desc_first;

  int32_t ident_length() const { return static_cast<int32_t>(ident_bytes.size()); }
};

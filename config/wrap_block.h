#pragma once
// The lines of a BBS.WRAP or BBS.AUTOUUE_HDR block, up to and including its
// END line.

#include "config/ctl_reader.h"
#include "config/wrap_def.h"

// Reads the area masks that follow the block keyword on its own line, at
// most ten; further masks are ignored.
void ReadDefinitionMasks(CtlReader& r, int pos, std::vector<std::string>& masks);

// False when the block had an error that fails the load.
[[nodiscard]] bool ReadWrapBlock(CtlReader& r, WrapDef& def);
[[nodiscard]] bool ReadAutoUueBlock(CtlReader& r, AutoUueDef& def);

#pragma once
// The lines of a LIST block, up to and including END LIST.

#include "config/config.h"
#include "config/ctl_reader.h"

// Starts def from the LST. defaults, then fills it; false when the block had
// an error that fails the load.
[[nodiscard]] bool ReadListBlock(CtlReader& r, ListDef& def, const ListDefaults& defaults);

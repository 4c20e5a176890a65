#pragma once
// The lines of an ARC.RAR, ARC.ZIP or ARC.EXTERNAL block, up to and
// including END ARC.

#include "config/arc_def.h"
#include "config/ctl_reader.h"

// Each returns false when the block had an error that fails the load. A
// block of the same kind read before is overwritten where this one sets a
// field; its NO_DESC lines start afresh.
[[nodiscard]] bool ReadRarBlock(CtlReader& r, ArcDef& def);
[[nodiscard]] bool ReadZipBlock(CtlReader& r, ArcDef& def);
// def.name is set by the caller.
[[nodiscard]] bool ReadExternalBlock(CtlReader& r, ArcDef& def);

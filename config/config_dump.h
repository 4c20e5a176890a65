#pragma once
// CONFIG's dump of what the loads understood, to "$debug$.dmp".

#include <vector>

#include "base/platform.h"
#include "config/config.h"
#include "model/file_area.h"

inline constexpr char kDumpFileName[] = "$debug$.dmp";

// Written with bare LF line ends; nothing is written when the file cannot be
// created.
void WriteConfigDump(FileSystem& files, const Config& config, const std::vector<FileArea*>& areas);

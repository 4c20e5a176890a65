#pragma once
// A LIST block with FORMAT JSON: the areas and records the block selects,
// as the template list would show them, written as one JSON document for
// web pages and scripts. Its templates play no part.

#include <cstddef>

#include "lists/file_list.h"

// Writes LIST like WriteFileList, fills each area's listed flag and counts,
// and TOTALS when given. False when the list was not written; the reason is
// logged and an existing list stays as it was.
[[nodiscard]] bool WriteJsonList(const FileListSources& from, const ListDef& list,
                                 ListTotals* totals = nullptr);

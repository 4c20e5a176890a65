#pragma once

#include "areas/file_record.h"

// Sorts each run of files between comment blocks by name, ASCII letters
// folded, with the arrangement of the exchange sort.
void SortRecords(FileRecords& records);

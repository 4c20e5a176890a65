#pragma once

#include <cstdint>

// The run-wide counters of the analysis, shown on the status screen.
struct RunTotals {
  uint32_t total_files = 0;
  uint32_t total_bytes = 0;
  uint32_t new_files = 0;
  uint32_t new_bytes = 0;
  uint32_t removed_offline = 0;
};

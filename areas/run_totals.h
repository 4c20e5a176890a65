#pragma once
// The counters of a whole run that the status screen shows after every
// record the description sourcing visits.

#include <cstdint>

#include "base/status_screen.h"

struct RunTotals {
  uint32_t total_files = 0;  // every file found and not ignored
  uint64_t total_bytes = 0;
  uint32_t new_files = 0;  // those of them that got RecWeek1
  uint64_t new_bytes = 0;
  uint32_t removed_offline = 0;  // records removed because their file has gone
};

// The five counters; the byte counters go out in kilobytes.
inline void ShowRunTotals(StatusScreen& screen, const RunTotals& totals) {
  screen.FilesCount(totals.total_files);
  screen.FilesSize(static_cast<uint32_t>(totals.total_bytes >> 10));
  screen.NewCount(totals.new_files);
  screen.NewSize(static_cast<uint32_t>(totals.new_bytes >> 10));
  screen.OfflineCount(totals.removed_offline);
}

#pragma once
// Local times of the host's clock and of file times.

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "base/platform.h"

// localtime_r, with a leap second shown as :59; out of its range, the year
// 1900 or 9999.
LocalTime ToLocalTime(time_t when);

// Local time of a file's modification time through a UTC offset cached per
// hour: an hour whose first and last second both convert by plain
// arithmetic with the same offset has no change of offset inside it (zone
// changes are hours apart). Other hours, and leap-second zones, go through
// localtime_r every time. The cache is dropped when TZ changes.
class LocalTimeCache {
 public:
  LocalTime Convert(time_t when);
  // PackDosDateTime(Convert(when)), by arithmetic on the hour's cached date.
  DosDateTime ConvertToDos(time_t when);
  // Drops the cache when TZ changed since the last call.
  void CheckZone();

 private:
  // 16 bytes, so that the table stays in the processor's cache.
  struct Slot {
    int64_t hour = INT64_MIN;
    // Whole days away from a zone never: the offset fits 32 bits.
    int32_t offset = 0;
    // By offset and inside the DOS years: the packed date of the hour's
    // first second.
    uint16_t dos_date = 0;
    bool by_offset = false;
  };
  Slot& Lookup(int64_t hour);

  std::array<Slot, 16384> slots_{};
  std::string zone_;
  bool zone_set_ = false;
  bool zone_known_ = false;
};

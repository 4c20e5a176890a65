#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/platform.h"

// "Jan" .. "Dec"; "???" outside 1-12.
std::string_view MonthAbbrev(int month);

// The date and time texts of a mode.
struct StartupTexts {
  std::string time;        // "%02d:%02d"
  std::string short_date;  // "%02d-%02d-%02d" day, month, two-digit year
  std::string long_date;   // "%02d-%3s-%04d"
};
StartupTexts MakeStartupTexts(const LocalTime& now);

// "2024-01-15T09:05:00": a local date and time in ISO 8601, without offset.
std::string IsoDateTime(const LocalTime& t);
// The same with the offset of local time from UTC ("+01:00"), which is what
// separates NOW, the local time, from EPOCH_SECONDS, the same moment as
// seconds since 1970 UTC; taken to the minute.
std::string IsoDateTimeWithOffset(const LocalTime& now, int64_t epoch_seconds);

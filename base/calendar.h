#pragma once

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

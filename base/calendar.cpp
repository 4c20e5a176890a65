#include "base/calendar.h"

#include <array>
#include <cstdio>

std::string_view MonthAbbrev(int month) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (month < 1 || month > 12) return "???";
  return kNames[month - 1];
}

StartupTexts MakeStartupTexts(const LocalTime& now) {
  char buf[64];
  StartupTexts texts;
  std::snprintf(buf, sizeof buf, "%02d:%02d", now.hour, now.minute);
  texts.time = buf;
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", now.day, now.month, now.year % 100);
  texts.short_date = buf;
  std::string month(MonthAbbrev(now.month));
  std::snprintf(buf, sizeof buf, "%02d-%3s-%04d", now.day, month.c_str(), now.year);
  texts.long_date = buf;
  return texts;
}

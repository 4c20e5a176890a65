/*
 * Turns broken-down local times into display texts and ISO 8601 stamps. The UTC offset is not
 * asked of the system: the local time is counted as seconds as if it were UTC, and its distance
 * from the real epoch seconds is the offset.
 */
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

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // January and February count as the end of the year before, so a leap day falls last in its
  // year.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  // Months run from March as 0: for 1 March this gives (0 + 2) / 5 + 1 - 1 = 0.
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 400 Gregorian years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

std::string IsoDateTime(const LocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

std::string IsoDateTimeWithOffset(const LocalTime& now, int64_t epoch_seconds) {
  const int64_t local_seconds = DaysFromCivil(now.year, now.month, now.day) * 86400 +
                                now.hour * 3600 + now.minute * 60 + now.second;
  // Rounded: the two readings of the clock may lie a second apart.
  const int64_t delta = local_seconds - epoch_seconds;
  // A delta of 3599 gives 3629 / 60 = 60 minutes, so "+01:00".
  const int64_t minutes = (delta >= 0 ? delta + 30 : delta - 30) / 60;
  const int64_t magnitude = minutes < 0 ? -minutes : minutes;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", minutes < 0 ? '-' : '+',
                static_cast<int>(magnitude / 60 % 100), static_cast<int>(magnitude % 60));
  return IsoDateTime(now) + buf;
}

/*
 * Converts time_t values into local calendar fields and packed DOS stamps, calling localtime_r as
 * rarely as it can. ToLocalTime asks the library on every call, while LocalTimeCache works hour by
 * hour: Lookup tests an hour's two ends once, and Convert and ConvertToDos then do arithmetic on
 * the slot it returns. Hours that fail the test fall back to ToLocalTime. The slots hold offsets
 * for one value of TZ, so CheckZone has to run before conversions that may follow a change of it.
 */
#include "base/platform_posix_time.h"

#include <cstdlib>
#include <limits>
#include <optional>

namespace {

constexpr int64_t kDaySeconds = 86400;

// Days since 1970-01-01 to a proleptic Gregorian date.
void CivilFromDays(int64_t days, LocalTime& t) {
  // Counts from 0000-03-01 instead, so that a leap day falls at the end of a counted year. Day 0
  // gives doe 135080, yoe 369, doy 306 and mp 10, which is 1 January; the year is 369 + 4 * 400 +
  // 1 = 1970, since January and February belong to the year begun the March before.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  t.year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  t.month = static_cast<int>(month);
  t.day = static_cast<int>(day);
}

// Rounds down, where plain division rounds toward zero: second -1 lies in hour -1, not in hour 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

LocalTime ByOffset(time_t when, int64_t offset) {
  const int64_t local = static_cast<int64_t>(when) + offset;
  const int64_t days = FloorDiv(local, kDaySeconds);
  const int64_t rest = local - days * kDaySeconds;
  LocalTime t;
  CivilFromDays(days, t);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

bool SameTime(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

LocalTime FromTm(const struct tm& tm) {
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  return t;
}

// The offset by which `when` converts, when plain arithmetic with it gives
// what localtime_r gives.
std::optional<int64_t> PlainOffset(time_t when) {
  struct tm tm;
  if (!localtime_r(&when, &tm)) return std::nullopt;
  const int64_t offset = tm.tm_gmtoff;
  if (!SameTime(ByOffset(when, offset), FromTm(tm))) return std::nullopt;
  return offset;
}

}  // namespace

LocalTime ToLocalTime(time_t when) {
  struct tm tm;
  if (!localtime_r(&when, &tm)) {
    LocalTime out_of_range;
    out_of_range.year = when < 0 ? 1900 : 9999;
    return out_of_range;
  }
  return FromTm(tm);
}

void LocalTimeCache::CheckZone() {
  const char* tz = std::getenv("TZ");
  if (zone_known_ && (tz != nullptr) == zone_set_ && (!tz || zone_ == tz)) return;
  zone_known_ = true;
  zone_set_ = tz != nullptr;
  zone_ = tz ? tz : "";
  slots_.fill(Slot{});
}

LocalTimeCache::Slot& LocalTimeCache::Lookup(int64_t hour) {
  // The unsigned cast keeps hours before 1970 inside the table; hours 16384 apart share a slot and
  // evict each other.
  Slot& slot = slots_[static_cast<uint64_t>(hour) % slots_.size()];
  if (slot.hour == hour) return slot;
  slot.hour = hour;
  slot.by_offset = false;
  slot.dos_date = 0;
  const int64_t first = hour * 3600;
  if (first < std::numeric_limits<time_t>::min() ||
      first > std::numeric_limits<time_t>::max() - 3599) {
    return slot;
  }
  std::optional<int64_t> at_first = PlainOffset(static_cast<time_t>(first));
  std::optional<int64_t> at_last = PlainOffset(static_cast<time_t>(first + 3599));
  if (at_first && at_last && *at_first == *at_last && *at_first > -kDaySeconds &&
      *at_first < kDaySeconds) {
    slot.offset = static_cast<int32_t>(*at_first);
    slot.by_offset = true;
    const LocalTime t = ByOffset(static_cast<time_t>(first), slot.offset);
    if (t.year >= 1980 && t.year <= 2107) slot.dos_date = PackDosDateTime(t).date;
  }
  return slot;
}

LocalTime LocalTimeCache::Convert(time_t when) {
  const Slot& slot = Lookup(FloorDiv(static_cast<int64_t>(when), 3600));
  return slot.by_offset ? ByOffset(when, slot.offset) : ToLocalTime(when);
}

DosDateTime LocalTimeCache::ConvertToDos(time_t when) {
  const int64_t hour = FloorDiv(static_cast<int64_t>(when), 3600);
  const Slot& slot = Lookup(hour);
  if (slot.dos_date != 0) {
    // The second of the local day of the hour's first second, then of WHEN.
    const int64_t first = hour * 3600 + slot.offset;
    // An hour that starts at 23:30 local time begins at second 84600 and reaches 86400 halfway
    // through, where the cached date stops being right. Within the day, second 49531 packs as 13,
    // 45 and 15, since DOS time counts in steps of two seconds.
    const int64_t second = first - FloorDiv(first, kDaySeconds) * kDaySeconds +
                           (static_cast<int64_t>(when) - hour * 3600);
    // An hour that runs past local midnight takes the long way.
    if (second < kDaySeconds) {
      return {slot.dos_date, static_cast<uint16_t>(((second / 3600) << 11) |
                                                   ((second / 60 % 60) << 5) | (second % 60 / 2))};
    }
  }
  return PackDosDateTime(Convert(when));
}

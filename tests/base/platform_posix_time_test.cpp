#include "base/platform_posix_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets TZ for the test and puts the old value back.
class ScopedZone {
 public:
  explicit ScopedZone(const char* tz) {
    if (const char* v = std::getenv("TZ")) saved_ = v;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

long OffsetAt(time_t when) {
  struct tm tm;
  return localtime_r(&when, &tm) ? tm.tm_gmtoff : 0;
}

// The instants where the zone's offset changes between FROM and TO, found
// in steps of a quarter hour and narrowed to the second.
std::vector<time_t> OffsetChanges(time_t from, time_t to) {
  std::vector<time_t> changes;
  for (time_t t = from; t < to; t += 900) {
    if (OffsetAt(t) == OffsetAt(t + 900)) continue;
    time_t low = t;
    time_t high = t + 900;
    while (high - low > 1) {
      const time_t mid = low + (high - low) / 2;
      (OffsetAt(mid) == OffsetAt(low) ? low : high) = mid;
    }
    changes.push_back(high);
  }
  return changes;
}

// The cached conversion must date every second as localtime_r does: around
// every change of offset of 2025 to 2027 second by second, and across the
// DOS years a day and a bit apart. Named zones come from the host's tzdata
// and are skipped when it lacks them; the rule strings need none.
TEST(LocalTimeCacheTest, AgreesWithLocalTimeInEveryZone) {
  const char* zones[] = {
      "UTC",
      "Europe/Berlin",
      "America/New_York",
      "America/St_Johns",     // changes on the half hour
      "Australia/Lord_Howe",  // half an hour of summer time
      "Asia/Kathmandu",       // +5:45
      "CET-1CEST,M3.5.0,M10.5.0/3",
      "XST0XDT,J100/0,J100/12",  // summer time from midnight to noon of one day
  };
  constexpr time_t kFrom = 1735689600;  // 2025-01-01
  constexpr time_t kTo = 1830297600;    // 2028-01-01
  int checked_zones = 0;
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    const bool rule = std::string(zone).find(',') != std::string::npos;
    if (!rule && std::string(zone) != "UTC" &&
        !std::filesystem::exists(std::string("/usr/share/zoneinfo/") + zone)) {
      std::printf("no tzdata for %s here; not checked\n", zone);
      continue;
    }
    ScopedZone scoped(zone);
    LocalTimeCache cache;
    cache.CheckZone();
    std::vector<time_t> changes = OffsetChanges(kFrom, kTo);
    if (std::string(zone) != "UTC" && std::string(zone) != "Asia/Kathmandu") {
      EXPECT_FALSE(changes.empty());
    }
    int wrong = 0;
    auto check = [&](time_t when) {
      const DosDateTime want = PackDosDateTime(ToLocalTime(when));
      if (cache.ConvertToDos(when) != want && ++wrong <= 5) {
        ADD_FAILURE() << "at " << when;
      }
    };
    for (time_t change : changes) {
      for (time_t t = change - 7200; t <= change + 7200; ++t) check(t);
    }
    for (time_t t = 315532800; t < 4354819200; t += 86413) check(t);  // 1980 to 2108
    ++checked_zones;
  }
  if (checked_zones == 0) GTEST_SKIP() << "no zone could be set";
}

// Out of the DOS years the date is clamped as PackDosDateTime clamps it.
TEST(LocalTimeCacheTest, ClampsOutsideDosYears) {
  ScopedZone scoped("UTC");
  LocalTimeCache cache;
  cache.CheckZone();
  const time_t times[] = {0, 315532799, 315532800, 4354819199, 4354819200};
  for (time_t when : times) {
    EXPECT_EQ(cache.ConvertToDos(when), PackDosDateTime(ToLocalTime(when))) << when;
  }
}

}  // namespace

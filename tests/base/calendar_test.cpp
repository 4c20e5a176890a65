/*
 * Checks the text made from a local time and a count of epoch seconds. No zone is passed in: the
 * expected offset is how far the local clock fields, read as if they were UTC, lie ahead of or
 * behind the epoch seconds. A table of cases drives the offset test, and a separate test covers
 * the form without an offset.
 */
#include "base/calendar.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct OffsetCase {
  const char* name;
  // The wall clock fields in the order year, month, day, hour, minute, second.
  LocalTime now;
  int64_t epoch_seconds;
  const char* text;
};
void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

class IsoOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(IsoOffsetTest, GivesTheOffsetOfLocalTime) {
  // 18:30 on 31 December is 19800 seconds before midnight UTC, hence -05:30. 02:00:01 is 7201
  // seconds ahead, which gives +02:00 while the text keeps its second 01.
  EXPECT_EQ(IsoDateTimeWithOffset(GetParam().now, GetParam().epoch_seconds), GetParam().text);
}

// 1704067200 is 2024-01-01T00:00:00Z.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsoOffsetTest,
    ::testing::Values(
        OffsetCase{"Utc", {2024, 1, 1, 0, 0, 0}, 1704067200, "2024-01-01T00:00:00+00:00"},
        OffsetCase{
            "EastOverTheYearEnd", {2024, 1, 1, 1, 0, 0}, 1704067200, "2024-01-01T01:00:00+01:00"},
        OffsetCase{"WestBackIntoTheOldYear",
                   {2023, 12, 31, 18, 30, 0},
                   1704067200,
                   "2023-12-31T18:30:00-05:30"},
        // The clock read twice, a second apart.
        OffsetCase{"SecondApartRoundsToTheMinute",
                   {2024, 1, 1, 2, 0, 1},
                   1704067200,
                   "2024-01-01T02:00:01+02:00"},
        OffsetCase{"LeapDay", {2024, 2, 29, 12, 0, 0}, 1709208000, "2024-02-29T12:00:00+00:00"},
        OffsetCase{"Epoch", {1970, 1, 1, 0, 0, 0}, 0, "1970-01-01T00:00:00+00:00"}),
    [](const ::testing::TestParamInfo<OffsetCase>& info) { return info.param.name; });

TEST(IsoDateTimeTest, PadsEveryField) {
  EXPECT_EQ(IsoDateTime({1993, 2, 1, 9, 5, 7}), "1993-02-01T09:05:07");
}

}  // namespace

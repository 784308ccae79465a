/*
 * Pins the conversion of 32-bit Unix stamps into calendar dates and the fixed-width text made from
 * dates, second counts and numbers. UNPACKUNIX returns the date and hands the rest of the day back
 * through its second argument; SECS2STR turns that rest into text, which TIME2STR puts behind the
 * date. Sample stamps cover the special days, and a day-by-day walk covers those between.
 */
#include "codec/dates.h"

#include <gtest/gtest.h>

namespace {

// The last member of Date is the weekday counted from Sunday as 0; 1 January 1970 was a Thursday,
// hence 4.
TEST(Dates, UNPACKUNIXGivesTheGregorianDateOfEveryStamp) {
  struct Case {
    std::uint32_t stamp;
    codec::Date want;
    std::uint32_t want_seconds;
  };
  const Case cases[] = {
      {0, {1970, 1, 1, 4}, 0},
      {86399, {1970, 1, 1, 4}, 86399},
      {86400, {1970, 1, 2, 5}, 0},
      {951782400, {2000, 2, 29, 2}, 0},   // leap day of a century leap year
      {978220800, {2000, 12, 31, 0}, 0},  // day 366 of a leap year
      {978307200, {2001, 1, 1, 1}, 0},
      {1924991999, {2030, 12, 31, 2}, 86399},
      {1924992000, {2031, 1, 1, 3}, 0},
      {4107456000u, {2100, 2, 28, 0}, 0},
      {4107542400u, {2100, 3, 1, 1}, 0},  // 2100 is no leap year
      {4294967295u, {2106, 2, 7, 0}, 23295},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    // A start value that no row expects, so a call that leaves the seconds unset fails.
    std::uint32_t seconds = 12345;
    EXPECT_EQ(codec::UNPACKUNIX(c.stamp, seconds), c.want);
    EXPECT_EQ(seconds, c.want_seconds);
  }
}

// Walks the calendar one day at a time across the whole 32-bit range, so no month end or leap
// rule is left to the sample stamps above.
TEST(Dates, UNPACKUNIXAdvancesOneCalendarDayPerDay) {
  const auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  codec::Date want{1970, 1, 1, 4};
  // The last day number is 49710, and 49710 * 86400 = 4294944000 still fits in 32 bits, so the
  // product cannot wrap.
  for (std::uint32_t day = 0; day <= 4294967295u / 86400; ++day) {
    std::uint32_t seconds = 0;
    const codec::Date got = codec::UNPACKUNIX(day * 86400, seconds);
    ASSERT_EQ(got, want) << "day " << day;
    ASSERT_EQ(seconds, 0u);
    const int last = month_days[want.month - 1] + (want.month == 2 && leap(want.year) ? 1 : 0);
    want.weekday = (want.weekday + 1) % 7;
    if (++want.day > last) {
      want.day = 1;
      if (++want.month > 12) {
        want.month = 1;
        ++want.year;
      }
    }
  }
}

TEST(Dates, StampsReadAsDateAndTimeText) {
  std::uint32_t seconds = 0;
  // Unpacked in a statement of its own, because SECS2STR reads the seconds that this call sets.
  codec::Date date = codec::UNPACKUNIX(0, seconds);
  EXPECT_EQ(codec::TIME2STR(date, codec::SECS2STR(seconds)), " 1-Jan-70, 00:00:00");
  date = codec::UNPACKUNIX(1924991999, seconds);
  EXPECT_EQ(codec::TIME2STR(date, codec::SECS2STR(seconds)), "31-Dec-30, 23:59:59");
  date = codec::UNPACKUNIX(4294967295u, seconds);
  // The two-digit year drops the century, so 2106 reads as 06. The 23295 seconds left are 6 hours,
  // 28 minutes and 15 seconds.
  EXPECT_EQ(codec::TIME2STR(date, codec::SECS2STR(seconds)), " 7-Feb-06, 06:28:15");
}

// 360000 seconds are 100 hours, shown as 4 days and 4 hours. The day form has no seconds, so
// 360059 gives the same text.
TEST(Dates, SECS2STRSwitchesToDaysFromOneHundredHours) {
  struct Case {
    std::uint64_t seconds;
    const char* want;
  };
  const Case cases[] = {
      {0, "00:00:00"},       {59, "00:00:59"},      {3600, "01:00:00"},   {86399, "23:59:59"},
      {90000, "25:00:00"},   {359999, "99:59:59"},  {360000, "04d04:00"}, {360059, "04d04:00"},
      {8639999, "99d23:59"}, {8640000, "**d00:00"},  // days too wide for two digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(codec::SECS2STR(c.seconds), c.want);
  }
}

TEST(Dates, TIME2STRPadsTheDayWithABlank) {
  EXPECT_EQ(codec::TIME2STR({2024, 12, 25, 3}), "25-Dec-24");
  EXPECT_EQ(codec::TIME2STR({1997, 5, 7, 3}), " 7-May-97");
  EXPECT_EQ(codec::TIME2STR({1997, 5, 7, 3}, "12:34:56"), " 7-May-97, 12:34:56");
  // An empty time is not the same as an omitted one: the comma and blank are still added.
  EXPECT_EQ(codec::TIME2STR({2005, 10, 1, 6}, ""), " 1-Oct-05, ");
}

// The minus sign takes up one place of the width: -5 fits in two places but becomes an asterisk in
// one.
TEST(Dates, STRZEROPadsWithZerosOrFillsWithAsterisks) {
  struct Case {
    long number;
    int width;
    const char* want;
  };
  const Case cases[] = {
      {7, 2, "07"},   {123, 2, "**"}, {-5, 3, "-05"},  {-5, 2, "-5"}, {-5, 1, "*"},
      {0, 4, "0000"}, {99, 2, "99"},  {100, 3, "100"}, {5, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " in " << c.width);
    EXPECT_EQ(codec::STRZERO(c.number, c.width), c.want);
  }
}

}  // namespace

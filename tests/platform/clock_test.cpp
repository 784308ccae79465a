/*
 * Checks that a number of seconds becomes an HH:MM:SS text: fractions are cut, whole days drop out
 * (90061 gives 01:01:01) and negative input gives midnight.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Hms, TimeOfDayAsTwoDigitsEach) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},        {59.99, "00:00:59"}, {3599, "00:59:59"},  {36000.5, "10:00:00"},
      {86399.99, "23:59:59"}, {86400, "00:00:00"}, {90061, "01:01:01"}, {-5, "00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::hms(c.seconds), c.text) << c.seconds;
}

}  // namespace

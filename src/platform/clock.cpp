/*
 * Drops fractions, shows negative times as 00:00:00 and wraps after a day, so 86,400 gives
 * 00:00:00 too.
 */
#include "platform/clock.h"

#include <cstdio>

namespace platform {

std::string hms(double seconds_since_midnight) {
  long s = static_cast<long>(seconds_since_midnight);
  if (s < 0) s = 0;
  s %= 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

}  // namespace platform

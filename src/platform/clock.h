#pragma once
#include <string>

#include "base/date.h"

namespace platform {

using base::Date;

struct Clock {
  virtual ~Clock() = default;
  // Local time of day in seconds since midnight, with hundredths.
  virtual double seconds_since_midnight() = 0;
  virtual Date today() = 0;
};

// "hh:mm:ss" of a time of day in seconds since midnight.
std::string hms(double seconds_since_midnight);

}  // namespace platform

#pragma once
#include <string>

namespace platform {

struct Date {
  int year = 1970;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 4;  // 0 = Sunday
  bool operator==(const Date&) const = default;
};

struct Clock {
  virtual ~Clock() = default;
  // Local time of day in seconds since midnight, with hundredths.
  virtual double seconds_since_midnight() = 0;
  virtual Date today() = 0;
};

// "hh:mm:ss" of a time of day in seconds since midnight.
std::string hms(double seconds_since_midnight);

}  // namespace platform

#pragma once
// A calendar date: what the clock answers and what the codecs turn into text.

namespace base {

struct Date {
  int year = 1970;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 4;  // 0 = Sunday
  bool operator==(const Date&) const = default;
};

}  // namespace base

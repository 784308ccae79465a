/*
 * Turns Unix time stamps into calendar dates with integer arithmetic alone, and formats dates,
 * durations and padded numbers. UNPACKUNIX splits a stamp into whole days and seconds and leaves
 * the days to civil_from_days. SECS2STR and TIME2STR build their fixed-width digits through
 * STRZERO.
 */
#include "codec/dates.h"

#include <cstdlib>

namespace codec {

namespace {

constexpr std::uint32_t kSecondsPerDay = 86400;

// Days since 1 January 1970 to a proleptic Gregorian date; years are counted from 1 March so
// that the leap day falls last (400-year eras of 146097 days).
Date civil_from_days(long days) {
  // Moves day 0 from 1 January 1970 to 1 March of year 0. Day 0 then gives era 4, doe 135080, yoe
  // 369, doy 306 and mp 10, which is 1 January 1970.
  const long z = days + 719468;
  const long era = z / 146097;  // days are never negative here
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  Date date;
  date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February end the year counted from March, so they belong to the next calendar
  // year.
  date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2 ? 1 : 0));
  date.weekday = static_cast<int>((days + 4) % 7);  // 1 January 1970 was a Thursday
  return date;
}

}  // namespace

Date UNPACKUNIX(std::uint32_t seconds, std::uint32_t& seconds_of_day) {
  seconds_of_day = seconds % kSecondsPerDay;
  return civil_from_days(static_cast<long>(seconds / kSecondsPerDay));
}

std::string SECS2STR(std::uint64_t seconds) {
  std::uint64_t hours = seconds / 3600;
  std::uint64_t days = 0;
  if (hours > 99) {
    days = seconds / 86400;
    hours = (seconds - days * 86400) / 3600;
  }
  const std::uint64_t rest = seconds - days * 86400 - hours * 3600;
  const std::uint64_t minutes = rest / 60;
  const std::uint64_t secs = rest - minutes * 60;
  std::string text = STRZERO(static_cast<long>(hours), 2) + ":" +
                     STRZERO(static_cast<long>(minutes), 2) + ":" +
                     STRZERO(static_cast<long>(secs), 2);
  // 360000 seconds are 4 days and 4 hours: "04d04:00:00" is cut to "04d04:00", dropping the
  // seconds.
  if (days > 0) text = (STRZERO(static_cast<long>(days), 2) + "d" + text).substr(0, 8);
  return text;
}

std::string TIME2STR(const Date& date, std::optional<std::string_view> time_text) {
  const bool known_month = date.month >= 1 && date.month <= 12;
  const std::string day = std::to_string(date.day);
  std::string text = (day.size() < 2 ? " " : "") + day + "-" +
                     (known_month ? kMonthNames[static_cast<std::size_t>(date.month - 1)] : "???") +
                     "-" + STRZERO(std::abs(date.year % 100), 2);
  if (time_text) {
    text += ", ";
    text += *time_text;
  }
  return text;
}

std::string STRZERO(long number, int width) {
  if (width <= 0) return {};
  const std::size_t field = static_cast<std::size_t>(width);
  std::string digits = std::to_string(number);
  if (digits.size() > field) return std::string(field, '*');
  const bool negative = number < 0;
  // The sign takes one place of the width: -5 in width 3 gives "-05".
  if (negative) digits.erase(0, 1);
  const std::size_t zeros = field - digits.size() - (negative ? 1 : 0);
  return (negative ? "-" : "") + std::string(zeros, '0') + digits;
}

}  // namespace codec

#pragma once
// Unix time stamps to calendar dates, and the text forms of dates and times.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/date.h"

namespace codec {

using base::Date;

// Month abbreviations, January first, and weekday abbreviations, Sunday first, as the log's day
// headers and the dates of the error report write them.
inline constexpr std::array<const char*, 12> kMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline constexpr std::array<const char*, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed",
                                                         "Thu", "Fri", "Sat"};

// The Gregorian date of a Unix time stamp (no time zone); `seconds_of_day` gets t mod 86400.
// Exact for every 32-bit stamp, also after 2030.
Date UNPACKUNIX(std::uint32_t seconds, std::uint32_t& seconds_of_day);
// "hh:mm:ss" below 100 hours, "DDdHH:MM" from 100 hours on.
std::string SECS2STR(std::uint64_t seconds);
// " 7-May-97", with ", " and the time text appended when one is given.
std::string TIME2STR(const Date& date, std::optional<std::string_view> time_text = std::nullopt);
// Right-aligned in `width` characters with leading zeros; too wide gives `width` asterisks.
std::string STRZERO(long number, int width);

}  // namespace codec

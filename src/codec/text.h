#pragma once
// Text helpers of the whole tool. Upper-casing changes only the letters a to z.
#include <string>
#include <string_view>

#include "base/text.h"

namespace codec {

using base::upper;
// Copies of base::trim and base::trim_right, for callers that keep the text.
inline std::string trim(std::string_view text) { return std::string(base::trim(text)); }
inline std::string trim_right(std::string_view text) { return std::string(base::trim_right(text)); }
// Empty, or only blanks, tabs, carriage returns and line feeds.
bool is_blank(std::string_view text);
// Equality as the tool compares texts: exact, trailing blanks not counting.
bool same_text(std::string_view a, std::string_view b);
// The leading decimal number of a text: optional minus, digits, optional point and fraction;
// text that does not begin with a number gives 0.
double leading_number(std::string_view text);

}  // namespace codec

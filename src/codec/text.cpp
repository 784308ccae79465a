#include "codec/text.h"

#include <charconv>
#include <limits>

namespace codec {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == text.npos; }

bool same_text(std::string_view a, std::string_view b) {
  return base::trim_right(a) == base::trim_right(b);
}

double leading_number(std::string_view text) {
  std::size_t end = 0;
  if (end < text.size() && text[end] == '-') ++end;
  std::size_t digits = 0;
  for (; end < text.size() && is_digit(text[end]); ++end) ++digits;
  if (end < text.size() && text[end] == '.') {
    ++end;
    for (; end < text.size() && is_digit(text[end]); ++end) ++digits;
  }
  if (digits == 0) return 0;
  double value = 0;
  const auto [ptr, ec] =
      std::from_chars(text.data(), text.data() + end, value, std::chars_format::fixed);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // Hundreds of digits: the largest finite number, so callers comparing against a limit
    // still see it as too large instead of meeting an infinity.
    const double max = std::numeric_limits<double>::max();
    return text[0] == '-' ? -max : max;
  }
  return value;
}

}  // namespace codec

#include "platform/clock.h"

namespace platform {

std::string hms(double seconds_since_midnight) {
  long s = static_cast<long>(seconds_since_midnight);
  if (s < 0) s = 0;
  s %= 86400;
  const long parts[3] = {s / 3600, s / 60 % 60, s % 60};
  std::string text = "00:00:00";
  for (std::size_t i = 0; i < 3; ++i) {
    text[3 * i] = static_cast<char>('0' + parts[i] / 10);
    text[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
  }
  return text;
}

}  // namespace platform

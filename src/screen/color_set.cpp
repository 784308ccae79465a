#include "screen/color_set.h"

#include <array>
#include <string>

#include "base/text.h"

namespace screen {
namespace {

// Colour number in the screen's own order (1 blue, 2 green, 4 red, ...).
std::uint8_t color_number(std::string_view name) {
  struct Name {
    std::string_view name;
    std::uint8_t number;
  };
  static constexpr std::array<Name, 7> kNames = {
      {{"N", 0}, {"B", 1}, {"G", 2}, {"BG", 3}, {"R", 4}, {"GR", 6}, {"W", 7}}};
  const std::string upper = base::upper(name);
  for (const Name& n : kNames)
    if (n.name == upper) return n.number;
  return 0;
}

// One half of a pair: a name, optionally followed by "+" for the bright variant.
std::uint8_t color_part(std::string_view part) {
  part = base::trim(part);
  bool bright = false;
  if (!part.empty() && part.back() == '+') {
    bright = true;
    part.remove_suffix(1);
  }
  return static_cast<std::uint8_t>(color_number(base::trim(part)) | (bright ? 0x08 : 0x00));
}

}  // namespace

std::uint8_t color_attr(std::string_view color_set) {
  const std::string_view pair = color_set.substr(0, color_set.find(','));
  const std::size_t slash = pair.find('/');
  const std::uint8_t foreground = color_part(pair.substr(0, slash));
  const std::uint8_t background =
      slash == std::string_view::npos ? 0 : color_part(pair.substr(slash + 1));
  return static_cast<std::uint8_t>(background << 4 | foreground);
}

}  // namespace screen

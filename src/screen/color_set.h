#pragma once
// Colour sets: up to five "foreground[+][/background]" pairs separated by commas, of which only
// the first (the standard colour) is drawn with.
#include <cstdint>
#include <string_view>

namespace screen {

// Attribute byte of the first colour pair of a colour set ("GR+/B,BG/G,..." gives yellow on
// blue, 0x1E); unknown names count as black, a missing background is black.
std::uint8_t color_attr(std::string_view color_set);

}  // namespace screen

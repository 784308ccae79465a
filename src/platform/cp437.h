#pragma once
// Code page 437 as a PC text screen shows it, turned into UTF-8 for a terminal.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point of the glyph a PC screen shows for the byte: 0x00 is a blank, 0x01 to
// 0x1F and 0x7F are their screen glyphs (smileys, arrows, the house), never control characters.
char32_t cp437_glyph(std::uint8_t byte);

// Appends the UTF-8 form of the byte's glyph.
void append_cp437_utf8(std::string& out, std::uint8_t byte);

// Every byte as its glyph in UTF-8; the result holds no control characters.
std::string cp437_to_utf8(std::string_view text);

}  // namespace platform

#pragma once
// Code page 437 as a PC text screen shows it, turned into UTF-8 or into ASCII for a terminal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The Unicode code point of the glyph a PC screen shows for the byte: 0x00 is a blank, 0x01 to
// 0x1F and 0x7F are their screen glyphs (smileys, arrows, the house), never control characters.
char32_t cp437_glyph(std::uint8_t byte);

// Appends the UTF-8 form of the byte's glyph.
void append_cp437_utf8(std::string& out, std::uint8_t byte);
// Appends the UTF-8 form of a code point of the basic plane, where every glyph lies.
void append_utf8(std::string& out, char32_t code_point);

// Every byte as its glyph in UTF-8; the result holds no control characters.
std::string cp437_to_utf8(std::string_view text);

// Every byte as the character it stands for in a text field, for a format that escapes control
// characters itself (JSON), or in a file name where names are UTF-8: 0x00 to 0x1F and 0x7F as
// those ASCII controls, the others as their glyphs.
std::string cp437_text_to_utf8(std::string_view text);

// True when `text` is valid UTF-8 holding at least one multi-byte character: text that an
// editor or a host wrote in UTF-8. ASCII is not, and neither is code page 437 in practice (its
// letters above ASCII seldom follow one another as UTF-8 sequences do).
bool multi_byte_utf8(std::string_view text);

// Text from an editor that writes UTF-8: when multi_byte_utf8(text), each multi-byte character
// becomes the byte whose glyph it is ("?" for one without a glyph here) and the ASCII bytes
// stay. Any other text (ASCII only, or bytes that are no UTF-8, such as code page 437 itself)
// gives nullopt: it is taken as it is.
std::optional<std::string> utf8_to_cp437(std::string_view text);

// A path as a message shows it. Only paths can be in UTF-8: a path as the host spells it (a
// command-line word, a name the host gave back) or as a UTF-8 configuration line names it. Such
// a path becomes code page 437 ("?" for a letter it lacks); any other (ASCII, or the code page 437
// of a DOS editor's line) is shown byte for byte. Every other text of a message is code page 437
// whatever its bytes, so this is applied where a path enters a message, never to a message.
std::string shown_path(std::string_view path);

// The byte for a character typed or named by a host that speaks Unicode: ASCII (control
// characters included) as itself, any other character as the byte whose glyph it is; nullopt
// when code page 437 has no such glyph.
std::optional<std::uint8_t> cp437_from_unicode(char32_t code);

// The printable ASCII character that stands in for the byte's glyph where a terminal cannot show
// it: the glyph itself in ASCII; for box drawing "+" at corners and crossings, "-" and "=" for
// single and double horizontal lines, "|" for vertical ones; "#" for the shades; a blank for the
// no-break space; "?" for every other glyph.
char cp437_stand_in(std::uint8_t byte);

}  // namespace base

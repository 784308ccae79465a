#pragma once
// Text rules every layer shares. Texts are code-page-437 bytes; upper-casing changes only the
// letters a to z and leaves every other byte as it is, so no character set is ever converted.
#include <string>
#include <string_view>

namespace base {

std::string upper(std::string_view text);
// The same into `out`, which it replaces (its capacity kept).
void upper_into(std::string& out, std::string_view text);
// Views into `text` without its leading and trailing blanks (0x20 only, not tabs).
std::string_view trim(std::string_view text);
std::string_view trim_right(std::string_view text);  // trailing blanks only
// Empty, or only blanks, tabs, carriage returns and line feeds.
bool is_blank(std::string_view text);
// Equality as the tool compares texts: exact, trailing blanks not counting.
bool same_text(std::string_view a, std::string_view b);

// Where the first byte from `from` on lies that is a control character (below 0x20, or 0x7F),
// or with `high_too` also one of 0x80 and above: text.size() when there is none. Sixteen bytes are
// looked at a time, since every message passes here on its way to the log and the screen.
std::size_t first_unplain(std::string_view text, std::size_t from, bool high_too);
// Whether the text holds a letter from 'a' to 'z', also sixteen bytes at a time: every tag is
// looked at for one each time it is made a key.
bool has_ascii_lower(std::string_view text);

}  // namespace base

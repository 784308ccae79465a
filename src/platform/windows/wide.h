#pragma once
// Text between the tool's code-page-437 bytes and the UTF-16 that the Windows API speaks.
#include <string>
#include <string_view>

namespace platform {

// Every byte as the character it stands for: ASCII as itself, 0x80 to 0xFF as their glyphs.
std::wstring cp437_to_wide(std::string_view text);

// The code-page-437 bytes of UTF-16 text; a character the code page lacks becomes "?" and
// clears `exact` (when given).
std::string wide_to_cp437(std::wstring_view text, bool* exact = nullptr);

// UTF-8 (what the painter sends, a path in UTF-8) as UTF-16, and back.
std::wstring utf8_to_wide(std::string_view text);
std::string wide_to_utf8(std::wstring_view text);

// A name the host gives (a command-line word): its code-page-437 bytes when the code page has
// every character of it, else its UTF-8, which a path takes back to the same characters.
std::string wide_to_name(std::wstring_view text);

}  // namespace platform

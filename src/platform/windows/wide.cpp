/*
 * Converts between code page 437, UTF-8 and UTF-16, with UTF-16 as the form in the middle; the
 * choice of a name's encoding rests on whether the code-page conversion lost anything.
 */
#include "platform/windows/wide.h"

#include "base/cp437.h"
#include "platform/windows/win32.h"

namespace platform {

std::wstring cp437_to_wide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (const char c : text) {
    // Made unsigned first: where char is signed, 0x82 would be negative, pass the ASCII test and
    // miss its glyph.
    const auto byte = static_cast<std::uint8_t>(c);
    // Every glyph lies in the basic plane, so one UTF-16 unit each.
    out += static_cast<wchar_t>(byte < 0x80 ? char32_t{byte} : base::cp437_glyph(byte));
  }
  return out;
}

std::string wide_to_cp437(std::wstring_view text, bool* exact) {
  std::string out;
  out.reserve(text.size());
  if (exact) *exact = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = static_cast<char16_t>(text[i]);
    // Stepping over the second half makes a pair such as D83D DE00 one "?" instead of two.
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size()) ++i;  // a pair: never in CP437
    const auto byte =
        code >= 0xD800 && code < 0xE000 ? std::nullopt : base::cp437_from_unicode(code);
    if (!byte && exact) *exact = false;
    out += static_cast<char>(byte.value_or('?'));
  }
  return out;
}

std::wstring utf8_to_wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only measures and the second fills a buffer of that size; a failed measurement
  // gives an empty string.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
  return out;
}

std::string wide_to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The last two arguments must be null for CP_UTF8, or the call fails.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

std::string wide_to_name(std::wstring_view text) {
  bool exact = false;
  std::string cp437 = wide_to_cp437(text, &exact);
  // U+00E9 fits and becomes the single byte 0x82; U+0142 does not, so the whole name is converted
  // again, that letter as C5 82.
  return exact ? cp437 : wide_to_utf8(text);
}

}  // namespace platform

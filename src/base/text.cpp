#include "base/text.h"

#include <cstdint>
#include <cstring>

namespace base {

std::string upper(std::string_view text) {
  std::string out;
  upper_into(out, text);
  return out;
}

void upper_into(std::string& out, std::string_view text) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

// Plain loops: every tag key and stored text passes here.
std::string_view trim_right(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  return trim_right(text.substr(first));
}

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == text.npos; }

bool same_text(std::string_view a, std::string_view b) { return trim_right(a) == trim_right(b); }

std::size_t first_unplain(std::string_view text, std::size_t from, bool high_too) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  // Whether the eight bytes at `at` hold a byte below 0x20, a byte 0x7F (zero after the XOR), or
  // one with its high bit.
  const auto unplain_word = [&](std::size_t at) {
    std::uint64_t x;
    std::memcpy(&x, text.data() + at, 8);
    const std::uint64_t del = x ^ (0x7F * kOnes);
    return (((x - 0x20 * kOnes) & ~x & kHighs) | ((del - kOnes) & ~del & kHighs) |
            (high_too ? x & kHighs : 0)) != 0;
  };
  std::size_t at = from;
  while (at + 8 <= text.size() && !unplain_word(at)) at += 8;
  // The last few bytes as the last eight, which the words before have partly seen.
  if (at < text.size() && at + 8 > text.size() && text.size() >= 8 &&
      !unplain_word(text.size() - 8))
    return text.size();
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F || (high_too && byte >= 0x80)) return at;
  }
  return text.size();
}

}  // namespace base

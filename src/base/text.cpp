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

std::string_view trim_right(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return trim_right(text.substr(first));
}

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == text.npos; }

bool same_text(std::string_view a, std::string_view b) { return trim_right(a) == trim_right(b); }

std::size_t first_unplain(std::string_view text, std::size_t from, bool high_too) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  std::size_t at = from;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t x;
    std::memcpy(&x, text.data() + at, 8);
    const std::uint64_t del = x ^ (0x7F * kOnes);
    // A byte below 0x20, a byte 0x7F (zero after the XOR), a byte with its high bit.
    const std::uint64_t found = ((x - 0x20 * kOnes) & ~x & kHighs) |
                                ((del - kOnes) & ~del & kHighs) | (high_too ? x & kHighs : 0);
    if (found != 0) break;
  }
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F || (high_too && byte >= 0x80)) return at;
  }
  return text.size();
}

}  // namespace base

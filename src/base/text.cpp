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
  // Sixteen bytes a step, as one vector of the compilers we build with: whether it holds a byte
  // below 0x20, a byte 0x7F, or (with `high_too`) one of 0x80 and above.
  using Bytes = unsigned char __attribute__((vector_size(16)));
  const auto unplain_step = [&](std::size_t at) {
    Bytes x;
    std::memcpy(&x, text.data() + at, sizeof x);
    const auto hit = high_too ? (x < 0x20) | (x >= 0x7F) : (x < 0x20) | (x == 0x7F);
    std::uint64_t halves[2];
    std::memcpy(halves, &hit, sizeof halves);
    return (halves[0] | halves[1]) != 0;
  };
  std::size_t at = from;
  while (at + 16 <= text.size() && !unplain_step(at)) at += 16;
  // The last few bytes as the last sixteen, which the steps before have partly seen.
  if (at < text.size() && at + 16 > text.size() && text.size() >= 16 &&
      !unplain_step(text.size() - 16))
    return text.size();
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F || (high_too && byte >= 0x80)) return at;
  }
  return text.size();
}

}  // namespace base

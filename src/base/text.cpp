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

namespace {

// Sixteen bytes, as one vector of the compilers we build with.
using Bytes = unsigned char __attribute__((vector_size(16)));

// The first byte of `text` from `from` on for which `hit(byte)` holds, text.size() when there is
// none; `hits(bytes)` says the same of sixteen at once, as a vector of all-ones where it holds.
// A blank is a hit for neither.
template <class Hits, class Hit>
std::size_t first_where(std::string_view text, std::size_t from, Hits hits, Hit hit) {
  const auto any_hit = [&](const Bytes& x) {
    const auto found = hits(x);
    std::uint64_t halves[2];
    std::memcpy(halves, &found, sizeof halves);
    return (halves[0] | halves[1]) != 0;
  };
  const auto exact = [&](std::size_t at) {
    while (at < text.size() && !hit(static_cast<unsigned char>(text[at]))) ++at;
    return at;
  };
  std::size_t at = from;
  Bytes x;
  for (; at + 16 <= text.size(); at += 16) {
    std::memcpy(&x, text.data() + at, sizeof x);
    if (any_hit(x)) return exact(at);
  }
  if (at >= text.size()) return text.size();
  if (text.size() >= 16) {
    // The last few bytes as the last sixteen, which the steps before have partly seen.
    std::memcpy(&x, text.data() + text.size() - 16, sizeof x);
  } else {
    // A short text as one step, filled out with blanks.
    x = Bytes{} + ' ';
    std::memcpy(&x, text.data(), text.size());
  }
  return any_hit(x) ? exact(at) : text.size();
}

}  // namespace

std::size_t first_unplain(std::string_view text, std::size_t from, bool high_too) {
  if (high_too)
    return first_where(
        text, from, [](Bytes x) { return (x < 0x20) | (x >= 0x7F); },
        [](unsigned char b) { return b < 0x20 || b >= 0x7F; });
  return first_where(
      text, from, [](Bytes x) { return (x < 0x20) | (x == 0x7F); },
      [](unsigned char b) { return b < 0x20 || b == 0x7F; });
}

bool has_ascii_lower(std::string_view text) {
  return first_where(
             text, 0, [](Bytes x) { return (x >= 'a') & (x <= 'z'); },
             [](unsigned char b) { return b >= 'a' && b <= 'z'; }) != text.size();
}

}  // namespace base

#include "platform/console/key_decoder.h"

#include <cstdint>

#include "platform/keyboard.h"

namespace platform {
namespace {

std::uint8_t byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// CSI and SS3 sequences: parameter and intermediate bytes 0x20-0x3F, then one final byte
// 0x40-0x7E. A byte that cannot belong to the sequence ends it early, so a control key typed
// right behind (Ctrl-C above all) stays a key of its own.
std::optional<DecodedKey> decode_sequence(std::string_view bytes, bool more_may_follow) {
  std::size_t at = 2;
  while (at < bytes.size()) {
    const std::uint8_t b = byte_at(bytes, at);
    if (b >= 0x40 && b <= 0x7E) return DecodedKey{kSequenceKey, at + 1};
    if (b < 0x20 || b > 0x7E) return DecodedKey{kSequenceKey, at};
    ++at;
  }
  if (more_may_follow) return std::nullopt;
  return DecodedKey{kSequenceKey, bytes.size()};
}

}  // namespace

std::optional<DecodedKey> decode_key(std::string_view bytes, bool more_may_follow) {
  if (bytes.empty()) return std::nullopt;
  const std::uint8_t first = byte_at(bytes, 0);
  if (first != kEscape) return DecodedKey{first, 1};
  if (bytes.size() == 1) {
    if (more_may_follow) return std::nullopt;
    return DecodedKey{kEscape, 1};
  }
  const std::uint8_t second = byte_at(bytes, 1);
  if (second == 'c' || second == 'C') return DecodedKey{kAltC, 2};
  if (second == '[' || second == 'O') return decode_sequence(bytes, more_may_follow);
  // ESC before a control key, another ESC or a non-ASCII byte: two keys.
  if (second < 0x20 || second >= 0x7F) return DecodedKey{kEscape, 1};
  return DecodedKey{kAltKey + second, 2};
}

}  // namespace platform

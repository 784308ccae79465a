#pragma once
// Turns the bytes a terminal sends for key presses into the tool's key codes.
#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

inline constexpr int kEscape = 27;
// Any other escape sequence (cursor and function keys); which one is not needed.
inline constexpr int kSequenceKey = 0x1000;
// Alt with a character other than C: kAltKey plus the character's byte.
inline constexpr int kAltKey = 0x2000;

struct DecodedKey {
  int key;
  std::size_t length;  // bytes taken from the input
};

// The first key in `bytes`: ESC followed by "c" or "C" is Alt-C (kAltC), ESC followed by "["
// or "O" starts a sequence (kSequenceKey), ESC followed by another printable character is
// kAltKey plus it, and every other byte, a lone ESC included, is a key of its own value.
// Nullopt when `bytes` is empty, or when it may be the start of a longer key and
// `more_may_follow`; the caller then waits a moment and asks again with false.
std::optional<DecodedKey> decode_key(std::string_view bytes, bool more_may_follow);

}  // namespace platform

#pragma once
// Binary fields of the FMail and Concord files: unsigned little-endian integers, zero-terminated
// text slots and length-prefixed blank-padded texts, all cut from or appended to byte strings.
// Flag words are plain 32-bit unsigned values, worked with the bitwise operators.
// Texts are code-page-437 bytes held in std::string; nothing is ever converted.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace codec {

using Bytes = std::span<const std::uint8_t>;

// The unsigned integer of width n (1, 2 or 4) held little-endian in `bytes`; bytes missing at the
// end (a slice cut short by the end of a buffer) count as zero high-order bytes.
std::uint32_t BIN2DEC(Bytes bytes, int n);
// Slice of `width` bytes at `offset`, cut short (or empty) at the end of the buffer.
Bytes slice(Bytes buffer, std::size_t offset, std::size_t width);
// BIN2DEC of the field at `offset` of width n. Inline: a record of a large file reads dozens.
inline std::uint32_t field(Bytes buffer, std::size_t offset, int n) {
  if (n >= 1 && n <= 4 && offset <= buffer.size() &&
      buffer.size() - offset >= static_cast<std::size_t>(n)) {
    std::uint32_t value = 0;
    for (int i = n; i-- > 0;) value = value << 8 | buffer[offset + static_cast<std::size_t>(i)];
    return value;
  }
  return BIN2DEC(slice(buffer, offset, static_cast<std::size_t>(n < 0 ? 0 : n)), n);
}

// Exactly n bytes (1..6), least significant first, of `value` modulo 256^n.
std::string DEC2BIN(std::uint64_t value, int n);
// Exactly n upper-case hexadecimal digits, leading zeros kept.
std::string DEC2HEX(std::uint64_t value, int n);
// The text before the first zero byte of the slot, or the whole slot.
std::string GETSTRING(Bytes slot);
// GETSTRING of the slot at `offset` of `width` bytes (cut short at the end of the buffer).
std::string text_field(Bytes buffer, std::size_t offset, std::size_t width);
// The same in place, valid as long as the buffer.
std::string_view text_view(Bytes buffer, std::size_t offset, std::size_t width);
// n + 1 bytes: the length byte, the text cut to n characters, blanks up to n.
std::string PUTBSTRING(std::string_view text, int n);
// The same into a field of n + 1 bytes (n at most 255), in place.
void put_bstring(std::span<std::uint8_t> field, std::string_view text);

}  // namespace codec

/*
 * Converts between raw bytes and the integers, digits and texts stored in them. When reading,
 * slice cuts a field out of a buffer, so one that runs past the end is shortened rather than read
 * beyond it. When writing, each string gets its full size first and is then filled in place;
 * PUTBSTRING leaves the filling to put_bstring.
 */
#include "codec/fields.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"

namespace codec {

std::uint32_t BIN2DEC(Bytes bytes, int n) {
  // Only the first n bytes belong to the field; widths beyond 4 cannot be held and are cut to 4.
  const std::size_t width = static_cast<std::size_t>(std::clamp(n, 0, 4));
  return static_cast<std::uint32_t>(base::le::get(bytes.first(std::min(width, bytes.size()))));
}

Bytes slice(Bytes buffer, std::size_t offset, std::size_t width) {
  // Testing the offset first keeps the subtraction below from wrapping round. In a buffer of 10
  // bytes, offset 8 with width 4 gives the 2 bytes left.
  if (offset >= buffer.size()) return {};
  return buffer.subspan(offset, std::min(width, buffer.size() - offset));
}

std::string DEC2BIN(std::uint64_t value, int n) {
  std::string bytes(static_cast<std::size_t>(std::max(n, 0)), '\0');
  base::le::put(std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()), value);
  return bytes;
}

std::string DEC2HEX(std::uint64_t value, int n) {
  // A value of 16^n or more keeps its low n digits.
  std::string digits(static_cast<std::size_t>(std::max(n, 0)), '0');
  // Filled from the right until the value is used up: 0x1A5 gives 01A5 for n = 4 and A5 for n = 2.
  for (std::size_t i = digits.size(); i-- > 0 && value != 0; value >>= 4) {
    digits[i] = "0123456789ABCDEF"[value & 0xF];
  }
  return digits;
}

std::string GETSTRING(Bytes slot) { return std::string(text_view(slot, 0, slot.size())); }

std::string text_field(Bytes buffer, std::size_t offset, std::size_t width) {
  return std::string(text_view(buffer, offset, width));
}

std::string_view text_view(Bytes buffer, std::size_t offset, std::size_t width) {
  const Bytes slot = slice(buffer, offset, width);
  const auto* text = reinterpret_cast<const char*>(slot.data());
  // An empty slot may have a null data pointer, which memchr must not be given.
  const void* zero = slot.empty() ? nullptr : std::memchr(text, 0, slot.size());
  return {text,
          zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : slot.size()};
}

std::string PUTBSTRING(std::string_view text, int n) {
  // The length byte cannot count past 255, so neither can the field.
  const std::size_t width = static_cast<std::size_t>(std::clamp(n, 0, 255));
  std::string out(width + 1, '\0');
  put_bstring(std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()), text);
  return out;
}

void put_bstring(std::span<std::uint8_t> field, std::string_view text) {
  if (field.empty()) return;
  const std::size_t width = std::min<std::size_t>(field.size() - 1, 255);
  const std::string_view kept = text.substr(0, width);
  // The length is that of the cut text, padding not counted: HELLO in a field of 4 bytes is stored
  // as 3, H, E, L.
  field[0] = static_cast<std::uint8_t>(kept.size());
  if (!kept.empty()) std::memcpy(field.data() + 1, kept.data(), kept.size());
  std::memset(field.data() + 1 + kept.size(), ' ', field.size() - 1 - kept.size());
}

}  // namespace codec

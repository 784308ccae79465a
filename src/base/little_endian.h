#pragma once
// Unsigned little-endian integers in byte buffers, the byte order of every file the tool reads
// or writes. The spans say exactly which bytes belong to the number; callers that index into a
// larger buffer check its size first.
#include <cstddef>
#include <cstdint>
#include <span>

namespace base::le {

// The number held in `bytes`, the first byte the lowest; at most the first 8 bytes count.
constexpr std::uint64_t get(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = bytes.size() < 8 ? bytes.size() : 8; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}
// Every byte of `out`, lowest first: `value` modulo 256 to the size of `out`, bytes past the
// eighth 0.
constexpr void put(std::span<std::uint8_t> out, std::uint64_t value) {
  for (std::uint8_t& b : out) {
    b = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
}

inline std::uint16_t get_u16(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint16_t>(get(in.subspan(at, 2)));
}
inline std::uint32_t get_u32(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint32_t>(get(in.subspan(at, 4)));
}
inline std::uint64_t get_u64(std::span<const std::uint8_t> in, std::size_t at) {
  return get(in.subspan(at, 8));
}
inline void put_u16(std::span<std::uint8_t> out, std::size_t at, std::uint16_t value) {
  put(out.subspan(at, 2), value);
}
inline void put_u32(std::span<std::uint8_t> out, std::size_t at, std::uint32_t value) {
  put(out.subspan(at, 4), value);
}
inline void put_u64(std::span<std::uint8_t> out, std::size_t at, std::uint64_t value) {
  put(out.subspan(at, 8), value);
}

}  // namespace base::le

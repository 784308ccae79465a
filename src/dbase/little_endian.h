#pragma once
// Unsigned little-endian fields in byte buffers, for the file formats the dBASE layer owns
// (the codecs live above it). Callers check the buffer size first.
#include <cstdint>
#include <span>

namespace dbase::le {

inline std::uint16_t get_u16(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | in[at + 1] << 8);
}
inline std::uint32_t get_u32(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint32_t>(in[at]) | static_cast<std::uint32_t>(in[at + 1]) << 8 |
         static_cast<std::uint32_t>(in[at + 2]) << 16 |
         static_cast<std::uint32_t>(in[at + 3]) << 24;
}
inline std::uint64_t get_u64(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint64_t>(get_u32(in, at)) |
         static_cast<std::uint64_t>(get_u32(in, at + 4)) << 32;
}
inline void put_u16(std::span<std::uint8_t> out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
inline void put_u32(std::span<std::uint8_t> out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> 8 * i);
}
inline void put_u64(std::span<std::uint8_t> out, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out[at + i] = static_cast<std::uint8_t>(value >> 8 * i);
}

}  // namespace dbase::le

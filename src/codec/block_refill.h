#pragma once
// The buffered refill that the line reader and the record cursor share: appends the next part of
// a file to a caller's buffer of at most 32,000 bytes, so that a file of any size is read in
// bounded memory. It knows bytes only; the source it reads from says its messages and holds the
// reason a read came short.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace codec {

inline constexpr std::size_t kBufferCapacity = 32000;

// Where a refill gets its bytes and says what it does, in the order it does it.
class BlockSource {
 public:
  // Shows one message line ("- Reading <n> bytes from file", "? Error while reading").
  virtual void say(std::string_view message) = 0;
  // Fills `into` from the file's position; false when fewer bytes arrived.
  virtual bool read(std::span<std::uint8_t> into) = 0;

 protected:
  ~BlockSource() = default;
};

enum class Refill { kNothingLeft, kRead, kCameShort };

// Says "- Reading <n> bytes from file" and appends n = min(32000 - buffer size, remaining) bytes
// read from `source` to `buffer`, counting them off `remaining`. kNothingLeft, saying nothing,
// when remaining is 0; kCameShort when fewer bytes arrived (buffer and remaining unchanged),
// which the caller reports in its own way.
Refill refill(BlockSource& source, std::string& buffer, std::uint64_t& remaining);

// The refill that reports its own failure: false when nothing was read, because remaining was 0
// or because the read came short ("? Error while reading"; buffer and remaining unchanged).
bool FILLBUF(BlockSource& source, std::string& buffer, std::uint64_t& remaining);

}  // namespace codec

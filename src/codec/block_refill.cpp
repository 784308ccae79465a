#include "codec/block_refill.h"

#include <algorithm>

namespace codec {

Refill refill(BlockSource& source, std::string& buffer, std::uint64_t& remaining) {
  if (remaining == 0) return Refill::kNothingLeft;
  // A caller that overfilled its buffer gets no more bytes, as one with a full buffer.
  const std::size_t room = buffer.size() < kBufferCapacity ? kBufferCapacity - buffer.size() : 0;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(room, remaining));
  source.say("- Reading " + std::to_string(n) + " bytes from file");
  if (n == 0) return Refill::kRead;

  const std::size_t old_size = buffer.size();
  buffer.resize(old_size + n);
  const std::span<std::uint8_t> into(reinterpret_cast<std::uint8_t*>(buffer.data()) + old_size, n);
  if (!source.read(into)) {
    buffer.resize(old_size);
    return Refill::kCameShort;
  }
  remaining -= n;
  return Refill::kRead;
}

bool FILLBUF(BlockSource& source, std::string& buffer, std::uint64_t& remaining) {
  switch (refill(source, buffer, remaining)) {
    case Refill::kNothingLeft:
      return false;
    case Refill::kRead:
      return true;
    case Refill::kCameShort:
      break;
  }
  source.say("? Error while reading");
  return false;
}

}  // namespace codec

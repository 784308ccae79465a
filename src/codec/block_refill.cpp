#include "codec/block_refill.h"

#include <algorithm>
#include <cstring>

namespace codec {
namespace {

// Says what is read and reads it into `into(n)`, the n bytes after those in use; `keep(n)` takes
// them into use once they all arrived.
template <class Into, class Keep>
Refill refill_after(BlockSource& source, std::size_t in_use, std::uint64_t& remaining, Into into,
                    Keep keep) {
  if (remaining == 0) return Refill::kNothingLeft;
  // A caller that overfilled its buffer gets no more bytes, as one with a full buffer.
  const std::size_t room = in_use < kBufferCapacity ? kBufferCapacity - in_use : 0;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(room, remaining));
  source.say("- Reading " + std::to_string(n) + " bytes from file");
  if (n == 0) return Refill::kRead;
  if (!source.read(into(n))) return Refill::kCameShort;
  keep(n);
  remaining -= n;
  return Refill::kRead;
}

}  // namespace

void BlockBuffer::drop_front(std::size_t n) {
  n = std::min(n, size_);
  std::memmove(bytes_.get(), bytes_.get() + n, size_ - n);
  size_ -= n;
}

Refill refill(BlockSource& source, std::string& buffer, std::uint64_t& remaining) {
  const std::size_t old_size = buffer.size();
  const Refill done = refill_after(
      source, old_size, remaining,
      [&](std::size_t n) {
        buffer.resize(old_size + n);
        return std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buffer.data()) + old_size,
                                       n);
      },
      [](std::size_t) {});
  if (done == Refill::kCameShort) buffer.resize(old_size);
  return done;
}

Refill refill(BlockSource& source, BlockBuffer& buffer, std::uint64_t& remaining) {
  return refill_after(
      source, buffer.size(), remaining, [&](std::size_t n) { return buffer.room().first(n); },
      [&](std::size_t n) { buffer.grow(n); });
}

bool FILLBUF(BlockSource& source, BlockBuffer& buffer, std::uint64_t& remaining) {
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

/*
 * Tops up a caller's buffer from a file, all or nothing: the buffer is lengthened first, read into
 * directly, and cut back if fewer bytes arrive. Progress between calls lives in the caller's
 * buffer and remaining count. FILLBUF reduces the three outcomes of refill to a bool.
 */
#include "config/block_reader.h"

#include <algorithm>
#include <span>

#include "report/trace.h"

namespace config {

Refill refill(report::Messages& run, platform::File& file, std::string& buffer,
              std::uint64_t& remaining, platform::FsError* why) {
  if (remaining == 0) return Refill::kNothingLeft;
  // A caller that overfilled its buffer gets no more bytes, as one with a full buffer.
  const std::size_t room = buffer.size() < kBufferCapacity ? kBufferCapacity - buffer.size() : 0;
  // With 30000 bytes buffered and 5000 remaining, n is 2000 and 3000 stay for a later call.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(room, remaining));
  KV_LINE();
  run.STDOUT("- Reading " + std::to_string(n) + " bytes from file");
  // Only a full buffer gets here; remaining is unchanged, so the caller must use up bytes before
  // more can arrive.
  if (n == 0) return Refill::kRead;

  const std::size_t old_size = buffer.size();
  buffer.resize(old_size + n);
  const std::span<std::uint8_t> into(reinterpret_cast<std::uint8_t*>(buffer.data()) + old_size, n);
  KV_LINE();
  const auto arrived = file.read(into);
  if (!arrived || *arrived < n) {
    buffer.resize(old_size);
    if (why != nullptr) {
      *why = arrived ? platform::FsError(platform::FsError::Kind::kOther, 0, {},
                                         "the file got shorter while it was read")
                     : arrived.error();
    }
    return Refill::kCameShort;
  }
  remaining -= n;
  return Refill::kRead;
}

bool FILLBUF(report::Messages& run, platform::File& file, std::string& buffer,
             std::uint64_t& remaining) {
  KV_ROUTINE("FILLBUF");
  switch (refill(run, file, buffer, remaining)) {
    case Refill::kNothingLeft:
      return false;
    case Refill::kRead:
      return true;
    case Refill::kCameShort:
      break;
  }
  KV_LINE();
  run.STDOUT("? Error while reading");
  return false;
}

}  // namespace config

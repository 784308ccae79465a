#pragma once
// The block reader: appends the next part of a binary file to a caller's buffer of at most
// 32,000 bytes, announcing every read as a detail message. The line reader refills its buffer
// the same way.
#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "report/messages.h"

namespace config {

inline constexpr std::size_t kBufferCapacity = 32000;

enum class Refill { kNothingLeft, kRead, kCameShort };

// The refill both readers share: reports "- Reading <n> bytes from file" and appends
// n = min(32000 - buffer size, remaining) bytes read from `file` to `buffer`, counting them off
// `remaining`. kNothingLeft, reporting nothing, when remaining is 0; kCameShort when fewer bytes
// arrived (buffer and remaining unchanged), which the caller reports in its own way, with the
// reason in `why` where it asks for one: the system's refusal, or the file's early end.
Refill refill(report::Messages& run, platform::File& file, std::string& buffer,
              std::uint64_t& remaining, platform::FsError* why = nullptr);

// Appends min(32000 - buffer size, remaining) bytes read from `file` to `buffer` and counts
// them off `remaining`. False when nothing was read: remaining was 0, or the read came up
// short ("? Error while reading"; buffer and remaining unchanged).
bool FILLBUF(report::Messages& run, platform::File& file, std::string& buffer, std::uint64_t& remaining);

}  // namespace config

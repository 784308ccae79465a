#pragma once
// The block reader: appends the next part of a binary file to a caller's buffer of at most
// 32,000 bytes, announcing every read as a detail message.
#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "report/run.h"

namespace config {

inline constexpr std::size_t kBufferCapacity = 32000;

// Appends min(32000 - buffer size, remaining) bytes read from `file` to `buffer` and counts
// them off `remaining`. False when nothing was read: remaining was 0, or the read came up
// short ("? Error while reading"; buffer and remaining unchanged).
bool FILLBUF(report::Run& run, platform::File& file, std::string& buffer, std::uint64_t& remaining);

}  // namespace config

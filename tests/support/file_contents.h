#pragma once
// Byte views and whole contents of open files, for the tests of the hosts' file systems.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/file_system.h"

namespace support {

inline std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Everything in `file`, read from its start.
inline std::string read_all(platform::File& file) {
  std::string out(static_cast<std::size_t>(*file.size()), '\0');
  EXPECT_TRUE(file.seek(0));
  out.resize(*file.read({reinterpret_cast<std::uint8_t*>(out.data()), out.size()}));
  return out;
}

}  // namespace support

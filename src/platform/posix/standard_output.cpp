#include <cstdio>

#include "platform/host_system.h"

namespace platform {
namespace {

bool write_to(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

}  // namespace

bool write_standard_output(std::string_view text) { return write_to(stdout, text); }
bool write_standard_error(std::string_view text) { return write_to(stderr, text); }

}  // namespace platform

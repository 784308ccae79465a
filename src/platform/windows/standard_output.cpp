/*
 * Sends UTF-8 text to a Windows handle, testing on each call whether it is a console, which gets
 * UTF-16 characters, or anything else, which gets bytes with CR LF line ends.
 */
#include "platform/windows/standard_output.h"

#include <algorithm>
#include <string>

#include "platform/console/line_ends.h"
#include "platform/host_system.h"
#include "platform/windows/wide.h"
#include "platform/windows/win32.h"

namespace platform {

bool is_console(void* handle) {
  DWORD mode = 0;
  // The call succeeds only on a console handle, so its success is the answer and the mode itself
  // is dropped.
  return GetConsoleMode(handle, &mode) != 0;
}

bool write_console(void* handle, std::string_view text) {
  const std::wstring wide = utf8_to_wide(text);
  std::size_t at = 0;
  while (at < wide.size()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 16384));
    // A call may take less than it was offered, so the loop advances by the count written; success
    // with nothing written counts as failure, or the loop would never end.
    if (!WriteConsoleW(handle, wide.data() + at, chunk, &written, nullptr) || written == 0)
      return false;
    at += written;
  }
  return true;
}

bool write_text(void* handle, std::string_view text) {
  if (is_console(handle)) return write_console(handle, text);
  const std::string bytes = crlf_line_ends(text);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    DWORD written = 0;
    // The cap keeps the length within a DWORD: 2,500,000 bytes are offered as 1,048,576, 1,048,576
    // and 402,848 when each write is taken whole.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1 << 20));
    if (!WriteFile(handle, rest.data(), chunk, &written, nullptr) || written == 0) return false;
    rest.remove_prefix(written);
  }
  return true;
}

bool write_standard_output(std::string_view text) {
  return write_text(GetStdHandle(STD_OUTPUT_HANDLE), text);
}

bool write_standard_error(std::string_view text) {
  return write_text(GetStdHandle(STD_ERROR_HANDLE), text);
}

}  // namespace platform

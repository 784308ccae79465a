#pragma once
// Text for the standard handles, as Windows shows text: a console takes its characters through
// the wide-character functions, so that its code page (437 in a default cmd window) plays no
// part; a file or pipe gets the UTF-8 bytes with CR LF line ends, as Windows programs read them.
#include <string_view>

namespace platform {

// Whether `handle` (a HANDLE) is a console rather than a file, pipe or device.
bool is_console(void* handle);

// UTF-16 of UTF-8 `text` written to the console `handle`; false when it failed.
bool write_console(void* handle, std::string_view text);

// `text` (UTF-8) written to `handle` in the way its kind takes it; false when it failed.
bool write_text(void* handle, std::string_view text);

}  // namespace platform

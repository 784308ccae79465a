#pragma once
// Line ends of text that goes to a file or pipe on hosts whose text files end lines with CR LF.
#include <string>
#include <string_view>

namespace platform {

// Every line feed not already preceded by a carriage return gets one.
std::string crlf_line_ends(std::string_view text);

}  // namespace platform

#pragma once
// Directory names as the tool keeps them: with a trailing separator, so that a file name can be
// appended to them directly.
#include <string>
#include <string_view>

namespace config {

// The path with a separator appended, unless it is empty or already ends in "/", "\" or ":".
// The separator is "\" for a path written with backslashes only (a DOS-style "D:\FMAIL"),
// otherwise "/".
std::string PREPPATH(std::string_view path);

}  // namespace config

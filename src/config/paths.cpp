/*
 * Completes a directory name for appending: the last character decides whether a separator is
 * needed, the separators already present decide which.
 */
#include "config/paths.h"

namespace config {

std::string PREPPATH(std::string_view path) {
  std::string out(path);
  if (out.empty()) return out;
  const char last = out.back();
  if (last == '/' || last == '\\' || last == ':') return out;
  const bool dos_style = out.find('\\') != std::string::npos && out.find('/') == std::string::npos;
  out += dos_style ? '\\' : '/';
  return out;
}

}  // namespace config

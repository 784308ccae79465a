#include "report/messages.h"

#include <utility>

#include "base/cp437.h"

namespace report {

bool CHECKLVL(std::string_view levels) {
  constexpr std::string_view kClassChars = "-+#$?!";
  for (const char c : levels) {
    if (c != ' ' && kClassChars.find(c) == std::string_view::npos) return false;
  }
  return true;
}

void Messages::say_cause(const platform::FsError& error) {
  // The path is the host's spelling; the system's own words are code page 437 already.
  platform::FsError shown = error;
  shown.path = base::shown_path(error.path);
  STDOUT("- Cause: " + platform::cause_text(shown));
}

void Messages::say_cause(platform::FsError error, const std::string& path) {
  if (error.path.empty()) error.path = path;
  say_cause(error);
}

}  // namespace report

#include "report/messages.h"

#include <utility>

namespace report {

bool CHECKLVL(std::string_view levels) {
  constexpr std::string_view kClassChars = "-+#$?!";
  for (const char c : levels) {
    if (c != ' ' && kClassChars.find(c) == std::string_view::npos) return false;
  }
  return true;
}

void Messages::say_cause(const platform::FsError& error) {
  STDOUT("- Cause: " + platform::cause_text(error));
}

void Messages::say_cause(platform::FsError error, const std::string& path) {
  if (error.path.empty()) error.path = path;
  say_cause(error);
}

}  // namespace report

#include "report/messages.h"

#include <utility>

namespace report {

void Messages::say_cause(const platform::FsError& error) {
  STDOUT("- Cause: " + platform::cause_text(error));
}

void Messages::say_cause(platform::FsError error, const std::string& path) {
  if (error.path.empty()) error.path = path;
  say_cause(error);
}

}  // namespace report

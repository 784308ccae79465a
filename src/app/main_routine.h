#pragma once
// The entry routine: banner, usage screen, command line, environment report, configuration,
// conversion, and the single way out with its closing lines.
#include <string>
#include <vector>

#include "platform/system.h"

namespace app {

// A whole run with the command-line words (program name excluded); returns the exit code.
int run_tool(platform::System& sys, const std::vector<std::string>& words);

}  // namespace app

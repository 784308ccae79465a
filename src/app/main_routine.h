#pragma once
// The entry routine: banner, usage screen, command line, environment report, configuration,
// conversion, and the single way out with its closing lines.
#include <string>
#include <vector>

#include "platform/system.h"

namespace app {

// What the program writes itself once the console is back as it was found, in UTF-8: an error
// report that no file would take, for standard error.
struct Epilogue {
  std::string out;
  std::string err;
};

// A whole run with the command-line words (program name excluded); returns the exit code.
int run_tool(platform::System& sys, const std::vector<std::string>& words, Epilogue& epilogue);
// The same, for callers that have no use for the epilogue.
int run_tool(platform::System& sys, const std::vector<std::string>& words);

}  // namespace app

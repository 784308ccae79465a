#pragma once
// The entry routine: banner, usage screen, command line, environment report, configuration,
// conversion, and the single way out with its closing lines.
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace app {

// A command line answered without a run (no banner, no screen, no log): "--version" as the first
// word gives the banner's version line in UTF-8. nullopt for every other command line.
std::optional<std::string> immediate_answer(const std::vector<std::string>& words);

// What the program writes itself once the console is back as it was found, in UTF-8: the
// immediate answer for standard output, an error report that no file would take for standard
// error.
struct Epilogue {
  std::string out;
  std::string err;
};

// A whole run with the command-line words (program name excluded); returns the exit code.
int run_tool(platform::System& sys, const std::vector<std::string>& words, Epilogue& epilogue);
// The same, for callers that have no use for the epilogue.
int run_tool(platform::System& sys, const std::vector<std::string>& words);

}  // namespace app

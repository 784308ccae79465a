#pragma once
// The entry routine: banner, usage screen, command line, environment report, configuration,
// conversion, and the single way out with its closing lines.
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace app {

// What the build fixes for every run of its program.
struct BuildDefaults {
  // The directory of the area database and KORVALIN.ERR while DATABASE is not set; empty: the
  // program's own directory (a program run from its build tree).
  std::string database;
};

// A command line answered without a run (no banner, no screen, no log): "--version" as the first
// word gives the banner's version line and the directory the build keeps its database in
// without DATABASE (the program's own, from `program_path`, where the build names none), in
// UTF-8. nullopt for every other command line.
std::optional<std::string> immediate_answer(const std::vector<std::string>& words,
                                            const BuildDefaults& build = {},
                                            const std::string& program_path = {});

// What the program writes itself once the console is back as it was found, in UTF-8: the
// immediate answer for standard output, an error report that no file would take for standard
// error.
struct Epilogue {
  std::string out;
  std::string err;
};

// A whole run with the command-line words (program name excluded); returns the exit code.
int run_tool(platform::System& sys, const std::vector<std::string>& words, Epilogue& epilogue,
             const BuildDefaults& build = {});
// The same, for callers that have no use for the epilogue.
int run_tool(platform::System& sys, const std::vector<std::string>& words);

}  // namespace app

#pragma once
// What the command-line words say. `--dry-run` and `--adopt` count wherever they stand; of the
// other words only the first two are looked at, and the help words only as the very first word.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
  bool help = false;     // the first word asks for the usage screen; nothing else counts then
  bool nowait = false;   // /NOWAIT
  bool dry_run = false;  // --dry-run
  bool adopt = false;    // --adopt
  std::optional<std::string> config_name;  // from /C, ".INI" added where it has no "."
  std::vector<std::string> bad_words;      // as typed, in their order
};

// Words compare as all texts do, trailing blanks not counting ("/NOWAIT " from a batch file);
// "/NOWAIT" and "/C" in any letter case, the "--" words as written.
CommandLine parse_command_line(const std::vector<std::string>& words);

}  // namespace app

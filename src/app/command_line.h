#pragma once
// What the command-line words say. Every word is looked at, wherever it stands: a word the
// tool does not know is never passed over, since a mistyped "--dry-run" would otherwise turn a
// look into a real run.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
  bool help = false;      // "/?", "?", "--help" (or "-h", "-?") anywhere: the usage screen
  bool version = false;   // --version anywhere
  bool nowait = false;    // /NOWAIT
  bool dry_run = false;   // --dry-run
  bool adopt = false;     // --adopt
  bool renumber = false;  // --renumber
  std::optional<std::string> config_name;  // from /C, ".INI" added where it has no "."
  bool config_name_missing = false;        // a "/C" with no name after it
  std::vector<std::string> bad_words;      // as typed, in their order
};

// Words compare as all texts do, trailing blanks not counting ("/NOWAIT " from a batch file),
// and in any letter case.
CommandLine parse_command_line(const std::vector<std::string>& words);

}  // namespace app

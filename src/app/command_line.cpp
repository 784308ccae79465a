#include "app/command_line.h"

#include "base/text.h"

namespace app {
namespace {

// `word` upper-cased is `name`, trailing blanks not counting.
bool is(const std::string& upper_word, const char* name) {
  return base::same_text(upper_word, name);
}

// "/?" and "?", and the ways Linux users ask for help.
bool asks_for_help(const std::string& upper_word) {
  for (const char* help : {"/?", "?", "--HELP", "-H", "-?"})
    if (is(upper_word, help)) return true;
  return false;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& words) {
  CommandLine line;
  for (const std::string& word : words) {
    const std::string up = base::upper(word);
    if (asks_for_help(up)) {
      line.help = true;
    } else if (is(up, "--VERSION")) {
      line.version = true;
    } else if (is(up, "--DRY-RUN")) {
      line.dry_run = true;
    } else if (is(up, "--ADOPT")) {
      line.adopt = true;
    } else if (is(up, "--RENUMBER")) {
      line.renumber = true;
    } else if (is(up, "/NOWAIT")) {
      line.nowait = true;
    } else if (up.starts_with("/C")) {
      // As written: the file system looks it up in this spelling first.
      std::string name = std::string(base::trim(word.substr(2)));
      if (name.empty()) {
        line.config_name_missing = true;
        continue;
      }
      if (name.find('.') == std::string::npos) name += ".INI";
      line.config_name = std::move(name);
    } else {
      line.bad_words.push_back(word);
    }
  }
  return line;
}

}  // namespace app

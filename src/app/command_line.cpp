#include "app/command_line.h"

#include "base/text.h"

namespace app {
namespace {

// "/?" and "?", and the ways Linux users ask for help.
bool asks_for_help(const std::string& word) {
  for (const char* help : {"/?", "?", "--help", "-h", "-?"})
    if (base::same_text(word, help)) return true;
  return false;
}

constexpr std::size_t kCountedWords = 2;

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& words) {
  CommandLine line;
  if (!words.empty() && asks_for_help(words[0])) {
    line.help = true;
    return line;
  }
  std::size_t counted = 0;
  for (const std::string& word : words) {
    if (base::same_text(word, "--dry-run")) {
      line.dry_run = true;
      continue;
    }
    if (base::same_text(word, "--adopt")) {
      line.adopt = true;
      continue;
    }
    if (counted == kCountedWords) continue;  // further words are ignored without a message
    ++counted;
    const std::string up = base::upper(word);
    if (base::same_text(up, "/NOWAIT")) {
      line.nowait = true;
    } else if (up.starts_with("/C")) {
      // As written: the file system looks it up in this spelling first.
      std::string name = std::string(base::trim(word.substr(2)));
      if (name.find('.') == std::string::npos) name += ".INI";
      line.config_name = std::move(name);
    } else {
      line.bad_words.push_back(word);
    }
  }
  return line;
}

}  // namespace app

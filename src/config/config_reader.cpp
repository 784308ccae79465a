#include "config/config_reader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "base/cp437.h"
#include "base/text.h"
#include "config/line_reader.h"
#include "config/setting_parser.h"
#include "report/input_file.h"
#include "report/trace.h"

namespace config {
namespace {

constexpr std::uint32_t kLargestAka = 31;

// A line number in decimal; one with more digits than the message has room for is written as
// that many asterisks.
std::string numbered(long n, std::size_t max_digits) {
  std::string digits = std::to_string(n);
  return digits.size() > max_digits ? std::string(max_digits, '*') : digits;
}
std::string line_no(long n) { return numbered(n, 4); }
std::string group_line_no(long n) { return numbered(n, 5); }

// A [ECHOGROUPS] or [NETGROUPS] line: "<id> <Concord group> <name>". Sets the whole entry, or
// reports why the line is skipped.
void read_group_line(report::Messages& out, const std::string& line, long n, bool echo,
                     GroupTables& groups) {
  const std::string at = group_line_no(n);
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) {
    out.STDOUT(std::string("? Not enough arguments for ") +
               (echo ? "[EchoGroups]" : "[NetGroups]") + ", line " + at);
    return;
  }
  const std::string id = line.substr(0, blank);
  const std::string rest = std::string(base::trim(std::string_view(line).substr(blank + 1)));
  const std::size_t name_at = rest.find(' ');
  std::string cgroup = rest.substr(0, name_at);
  const std::string name = name_at == std::string::npos
                               ? std::string{}
                               : std::string(base::trim(rest.substr(name_at + 1)));

  GroupEntry* entry = nullptr;
  if (echo) {
    if (id.size() > 1) {
      out.STDOUT("? FMail group ID " + id + " is too long, line " + at);
      return;
    }
    // An empty id (a line that expansion left starting with a blank) is no letter either.
    if (id.empty() || id[0] < 'A' || id[0] > 'Z') {
      out.STDOUT("? FMail group ID must be between A and Z, line " + at);
      return;
    }
    entry = &groups.echo_group(id[0] - 'A' + 1);
  } else {
    const std::optional<std::uint32_t> akano = leading_whole_number(id, kLargestAka);
    if (!akano) {
      out.STDOUT("? FMail net-group ID " + id + " is not between 0 and 31, line " + at);
      return;
    }
    entry = &groups.net_group(static_cast<int>(*akano) + 1);
  }
  if (cgroup.size() > 3) {
    out.STDOUT("? Concord group string " + cgroup + " is too long, truncated line " + at);
    cgroup.resize(3);
  }
  entry->GROUPNAME = name;
  entry->CGROUP = cgroup;
}

// Tabs count as blanks, a line that begins with "#" is a comment (as in most Linux
// configuration files), ";" starts a comment anywhere, and blanks around the rest do not count.
std::string clean_line(std::string line) {
  std::replace(line.begin(), line.end(), '\t', ' ');
  line = std::string(base::trim(line));
  if (line.starts_with('#')) return {};
  const std::size_t comment = line.find(';');
  if (comment != std::string::npos) line = std::string(base::trim_right(line.substr(0, comment)));
  return line;
}

// A key that is almost one of ours ("KeepBoardNumber") gets the key it was probably meant as.
void suggest_key(report::Messages& out, const std::string& line) {
  std::string key;
  std::string value;
  if (!GETSETTING(line, key, value)) return;
  if (const std::optional<std::string_view> near = near_setting_key(key))
    out.STDOUT("- Did you mean " + std::string(*near) + "?");
  if (const std::optional<std::string> near = near_yes_no_setting(line))
    out.STDOUT("- Did you mean " + *near + "?");
}

constexpr std::string_view kSections[] = {"[SETTINGS]", "[ECHOGROUPS]", "[NETGROUPS]"};

}  // namespace

report::Result READINI(report::Messages& out, report::Inputs& inputs, platform::SystemInfo& info,
                       const std::string& file_name, const ConfigTargets& to,
                       IfMissing if_missing) {
  KV_ROUTINE("READINI");
  KV_LINE();
  report::InputFile input = inputs.open(file_name, "Config-file");
  const std::string shown = base::shown_path(file_name);
  if (input.missing()) {
    KV_LINE();
    if (if_missing == IfMissing::kEndRun) {
      out.STDOUT("! Config-file " + shown + " not found, exiting...");
      return report::Result::kFailed;
    }
    out.STDOUT("? Config-file " + shown + " not found, using defaults");
    return report::Result::kDone;
  }
  KV_LINE();
  out.STDOUT("+ Opening configuration file " + shown);
  if (!input.open()) {
    KV_LINE();
    out.STDOUT("! Error opening configuration file, exiting...");
    out.say_cause(input.error);
    return report::Result::kFailed;
  }
  KV_LINE();
  out.STDOUT("+ File opened, file size is " + std::to_string(input.size_bytes));

  LineReader reader(out, *input.file, input.size_bytes);
  std::string section;
  long n = 0;
  for (;;) {
    KV_LINE();
    std::optional<Line> raw = reader.READLINE();
    if (reader.failed()) return report::Result::kFailed;
    if (!raw) break;
    ++n;
    KV_LINE();
    std::vector<std::string> unset;
    const std::string line = TRANSENV(clean_line(std::move(raw->text)), info, &unset);
    const std::optional<std::string> utf8 =
        raw->utf8 ? std::optional(TRANSENV(clean_line(std::move(*raw->utf8)), info)) : std::nullopt;
    // Still expanded to nothing, but said: under cron a setting built from the login profile's
    // variables would otherwise silently point somewhere else.
    for (const std::string& name : unset)
      out.STDOUT("? Environment variable " + name + " is not set, line " + line_no(n));
    if (line.empty()) continue;

    KV_LINE();
    if (line[0] == '[') {
      section = base::upper(line);
      if (std::find(std::begin(kSections), std::end(kSections), section) == std::end(kSections)) {
        out.STDOUT("? Unkown section in config-file, line " + line_no(n) + ": " + section +
                   ", ignored");
        if (const std::optional<std::string_view> near = near_word(section, kSections))
          out.STDOUT("- Did you mean " + std::string(*near) + "?");
      }
    } else if (section == "[SETTINGS]") {
      KV_LINE();
      const SettingLine set = SETSETTING(line, to.run, to.settings, utf8);
      if (set.color) to.apply_color(*set.color);
      if (!set.accepted) {
        KV_LINE();
        out.STDOUT("? Incorrect setting, line " + line_no(n) + ": " + line);
        suggest_key(out, line);
      }
    } else if (section == "[ECHOGROUPS]" || section == "[NETGROUPS]") {
      KV_LINE();
      read_group_line(out, line, n, section == "[ECHOGROUPS]", to.groups);
    } else {
      KV_LINE();
      out.STDOUT("? Ignored configuration file line " + line_no(n) + " due to unknown section");
    }
  }
  KV_LINE();
  out.STDOUT("+ Closing configuration file");
  input.file.reset();
  return report::Result::kDone;
}

}  // namespace config

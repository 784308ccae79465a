#include "config/setting_parser.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "base/text.h"
#include "config/paths.h"
#include "report/messages.h"
#include "report/trace.h"

namespace config {
namespace {

// Stores a yes/no value; false (and no change) when the value is neither.
bool set_yes_no(std::string_view value, bool& field) {
  const YesNo answer = YESNOCHECK(value);
  if (answer == YesNo::none) return false;
  field = answer == YesNo::yes;
  return true;
}

// Stores the whole part of the leading number of the value; outside [0, largest] it stores 0
// and rejects the line.
bool set_count(std::string_view value, std::uint32_t& field, std::uint32_t largest) {
  const std::optional<std::uint32_t> count = leading_whole_number(value, largest);
  field = count.value_or(0);
  return count.has_value();
}

// A directory keeps its separator at the end, so that a file name can be appended.
bool set_directory(std::string_view value, std::string& field) {
  field = PREPPATH(value);
  return true;
}

// A Concord group string has at most 3 characters; longer values are cut without a word.
bool set_group_string(std::string_view value, std::string& field) {
  field = value.substr(0, 3);
  return true;
}

bool set_levels(std::string_view value, std::string& field) {
  if (!report::CHECKLVL(value)) return false;
  field = value;
  return true;
}

// A variable that is not set counts as empty; values are compared and inserted trimmed.
std::string env_value(platform::SystemInfo& info, const std::string& name) {
  if (name.empty()) return {};
  return std::string(base::trim(info.env(name).value_or(std::string{})));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// How many single-character insertions, deletions and replacements turn `a` into `b`.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Where a setting lands (see settings.h).
struct Targets {
  RunSettings& run;
  Settings& settings;
  std::optional<bool>& color;
};

// One key of [SETTINGS] and how its value is applied: false when the value is rejected.
struct SettingKey {
  std::string_view key;
  bool (*apply)(std::string_view value, Targets& to);
  // A path: handed to the host, never written into MAREAS.DAT, so it keeps the line's UTF-8.
  bool names_a_file = false;
  // Takes YES or NO only, so a value near one of them can be named.
  bool yes_no = false;
};

constexpr SettingKey kSettingKeys[] = {
    {"COLOR",
     [](std::string_view value, Targets& to) {
       const YesNo answer = YESNOCHECK(value);
       if (answer == YesNo::none) return false;
       to.color = answer == YesNo::yes;
       return true;
     },
     false, true},
    {"LOGNAME",
     [](std::string_view value, Targets& to) {
       to.run.LOGNAME = value;  // as written: the file system looks it up in this spelling first
       return true;
     },
     true},
    {"DISPLEVELS",
     [](std::string_view value, Targets& to) { return set_levels(value, to.run.DISPLEVELS); }},
    {"LOGLEVELS",
     [](std::string_view value, Targets& to) { return set_levels(value, to.run.LOGLEVELS); }},
    {"FMAIL",
     [](std::string_view value, Targets& to) { return set_directory(value, to.settings.FMAIL); },
     true},
    {"CONCORD",
     [](std::string_view value, Targets& to) { return set_directory(value, to.settings.CONCORD); },
     true},
    {"DATABASE",
     [](std::string_view value, Targets& to) { return set_directory(value, to.run.DATABASE); },
     true},
    {"AREATAGASNAME",
     [](std::string_view value, Targets& to) {
       return set_yes_no(value, to.settings.AREATAGASNAME);
     },
     false, true},
    {"CONVERTORIGIN",
     [](std::string_view value, Targets& to) {
       return set_yes_no(value, to.settings.CONVERTORIGIN);
     },
     false, true},
    {"STRUCTURED",
     [](std::string_view value, Targets& to) { return set_yes_no(value, to.settings.STRUCTURED); },
     false, true},
    {"SORTDIR",
     [](std::string_view value, Targets& to) { return set_yes_no(value, to.settings.SORTDIR); },
     false, true},
    {"KEEPBOARDNUMBERS",
     [](std::string_view value, Targets& to) {
       return set_yes_no(value, to.settings.KEEPBOARDNUMBERS);
     },
     false, true},
    {"PARENTDIRGROUP",
     [](std::string_view value, Targets& to) {
       return set_group_string(value, to.settings.PARENTDIRGROUP);
     }},
    {"DIRGROUP", [](std::string_view value,
                    Targets& to) { return set_group_string(value, to.settings.DIRGROUP); }},
    {"PARENTDIRNAME",
     [](std::string_view value, Targets& to) {
       to.settings.PARENTDIRNAME = value;
       return true;
     }},
    {"DIRRESERVE",
     [](std::string_view value, Targets& to) {
       return set_count(value, to.settings.DIRRESERVE, kLargestDirReserve);
     }},
    {"RESERVEAREAS",
     [](std::string_view value, Targets& to) {
       return set_count(value, to.settings.RESERVEAREAS, kLargestReserveAreas);
     }},
};

const SettingKey* find_key(std::string_view key) {
  for (const SettingKey& known : kSettingKeys)
    if (known.key == key) return &known;
  return nullptr;
}

}  // namespace

std::optional<std::uint32_t> leading_whole_number(std::string_view text, std::uint32_t largest) {
  std::size_t at = 0;
  const bool minus = at < text.size() && text[at] == '-';
  if (minus) ++at;
  std::uint64_t whole = 0;
  bool above = false;
  for (; at < text.size() && is_digit(text[at]); ++at) {
    if (above) continue;  // however many digits follow, the number stays too large
    whole = whole * 10 + static_cast<std::uint64_t>(text[at] - '0');
    above = whole > largest;
  }
  bool fraction = false;  // a fraction that is not 0
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && is_digit(text[at]); ++at) fraction = fraction || text[at] != '0';
  }
  if (minus && (whole > 0 || fraction)) return std::nullopt;
  if (above || (whole == largest && fraction)) return std::nullopt;
  return static_cast<std::uint32_t>(whole);
}

bool GETSETTING(std::string_view line, std::string& key, std::string& value) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  std::string found_key = base::upper(base::trim(line.substr(0, equals)));
  if (found_key.empty()) return false;
  key = std::move(found_key);
  value = std::string(base::trim(line.substr(equals + 1)));
  return true;
}

YesNo YESNOCHECK(std::string_view text) {
  const std::string word = base::upper(base::trim(text));
  if (word == "YES") return YesNo::yes;
  if (word == "NO") return YesNo::no;
  return YesNo::none;
}

SettingLine SETSETTING(std::string_view line, RunSettings& run, Settings& settings,
                       std::optional<std::string_view> utf8) {
  KV_ROUTINE("SETSETTING");
  std::string key;
  std::string value;
  SettingLine answer;
  if (!GETSETTING(line, key, value)) return answer;
  const SettingKey* known = find_key(key);
  if (known == nullptr) return answer;
  // A known key is ASCII in both spellings, and no multi-byte character becomes "=": the UTF-8
  // line splits at the same place.
  std::string ignored_key;
  if (known->names_a_file && utf8) GETSETTING(*utf8, ignored_key, value);
  Targets to{run, settings, answer.color};
  answer.accepted = known->apply(value, to);
  return answer;
}

std::optional<std::string_view> near_word(std::string_view word,
                                          std::span<const std::string_view> known_words) {
  std::optional<std::string_view> near;
  for (const std::string_view known : known_words) {
    const std::size_t longer = std::max(word.size(), known.size());
    const std::size_t shorter = std::min(word.size(), known.size());
    if (longer - shorter > kNearEdits) continue;  // too far apart, whatever the letters
    if (edit_distance(word, known) > kNearEdits) continue;
    if (near) return std::nullopt;  // two words come as close: guessing could mislead
    near = known;
  }
  return near;
}

std::optional<std::string_view> near_setting_key(std::string_view key) {
  if (find_key(key) != nullptr) return std::nullopt;
  const std::vector<std::string_view> keys = setting_keys();
  return near_word(key, keys);
}

std::optional<std::string> near_yes_no_setting(std::string_view line) {
  std::string key;
  std::string value;
  if (!GETSETTING(line, key, value)) return std::nullopt;
  const SettingKey* known = find_key(key);
  if (known == nullptr || !known->yes_no) return std::nullopt;
  if (YESNOCHECK(value) != YesNo::none) return std::nullopt;
  constexpr std::string_view kAnswers[] = {"YES", "NO"};
  const std::optional<std::string_view> near = near_word(base::upper(value), kAnswers);
  if (!near) return std::nullopt;
  return key + "=" + std::string(*near);
}

std::vector<std::string_view> setting_keys() {
  std::vector<std::string_view> keys;
  for (const SettingKey& known : kSettingKeys) keys.push_back(known.key);
  return keys;
}

std::string TRANSENV(std::string_view line, platform::SystemInfo& info,
                     std::vector<std::string>* unset) {
  KV_ROUTINE("TRANSENV");
  std::string result;
  std::string_view rest = line;
  for (std::size_t open = rest.find('%'); open != std::string_view::npos; open = rest.find('%')) {
    const std::size_t close = rest.find('%', open + 1);
    if (close == std::string_view::npos) break;  // a single "%" is ordinary text
    result += rest.substr(0, open);
    const std::string_view reference = rest.substr(open + 1, close - open - 1);
    rest = rest.substr(close + 1);

    if (base::trim(reference).empty()) {
      result += '%';
      continue;
    }
    // A condition: "=" keeps the rest of the line when the value matches, "#" when it does not.
    const std::size_t equals = reference.find('=');
    const bool keep_when_equal = equals != std::string_view::npos;
    const std::size_t split = keep_when_equal ? equals : reference.find('#');
    if (split != std::string_view::npos) {
      const std::string name = std::string(base::trim(reference.substr(0, split)));
      const std::string expected = std::string(base::trim(reference.substr(split + 1)));
      KV_LINE();
      const bool equal = env_value(info, name) == expected;
      if (equal != keep_when_equal) rest = {};  // the rest of the line is dropped
      continue;
    }
    KV_LINE();
    const std::string name(reference);
    if (unset && !info.env(name)) unset->push_back(name);
    result += env_value(info, name);
  }
  result += rest;
  return result;
}

}  // namespace config

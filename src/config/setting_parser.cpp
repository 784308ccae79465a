#include "config/setting_parser.h"

#include <limits>

#include "codec/text.h"
#include "config/paths.h"
#include "report/run.h"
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

// Stores the leading number of the value; outside [0, upper] it stores 0 and rejects the line.
bool set_number(std::string_view value, double& field, double upper) {
  field = codec::leading_number(value);
  if (field < 0 || field > upper) {
    field = 0;
    return false;
  }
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
  return codec::trim(info.env(name).value_or(std::string{}));
}

// Where a setting goes: COLOR, LOGNAME, DISPLEVELS, LOGLEVELS and DATABASE into the run state,
// the others into the settings record.
struct Targets {
  report::RunState& state;
  Settings& settings;
  platform::VirtualScreen& screen;
};

// One key of [SETTINGS] and how its value is applied: false when the value is rejected.
struct SettingKey {
  std::string_view key;
  bool (*apply)(std::string_view value, Targets& to);
};

constexpr SettingKey kSettingKeys[] = {
    {"COLOR",
     [](std::string_view value, Targets& to) {
       const YesNo answer = YESNOCHECK(value);
       if (answer == YesNo::none) return false;
       to.state.USECOLOR = answer == YesNo::yes && to.state.COLORDISPLAY;
       if (!to.state.USECOLOR) to.screen.set_color(to.state.SAVEDCOLOR);
       return true;
     }},
    {"LOGNAME",
     [](std::string_view value, Targets& to) {
       to.state.LOGNAME = value;  // as written: the file system looks it up in this spelling first
       return true;
     }},
    {"DISPLEVELS",
     [](std::string_view value, Targets& to) { return set_levels(value, to.state.DISPLEVELS); }},
    {"LOGLEVELS",
     [](std::string_view value, Targets& to) { return set_levels(value, to.state.LOGLEVELS); }},
    {"FMAIL",
     [](std::string_view value, Targets& to) {
       to.settings.FMAIL = PREPPATH(value);
       return true;
     }},
    {"CONCORD",
     [](std::string_view value, Targets& to) {
       to.settings.CONCORD = PREPPATH(value);
       return true;
     }},
    {"DATABASE",
     [](std::string_view value, Targets& to) {
       to.state.DATABASE = PREPPATH(value);
       return true;
     }},
    {"AREATAGASNAME",
     [](std::string_view value, Targets& to) {
       return set_yes_no(value, to.settings.AREATAGASNAME);
     }},
    {"CONVERTORIGIN",
     [](std::string_view value, Targets& to) {
       return set_yes_no(value, to.settings.CONVERTORIGIN);
     }},
    {"STRUCTURED",
     [](std::string_view value, Targets& to) { return set_yes_no(value, to.settings.STRUCTURED); }},
    {"SORTDIR",
     [](std::string_view value, Targets& to) { return set_yes_no(value, to.settings.SORTDIR); }},
    {"KEEPBOARDNUMBERS",
     [](std::string_view value, Targets& to) {
       return set_yes_no(value, to.settings.KEEPBOARDNUMBERS);
     }},
    {"PARENTDIRGROUP",
     [](std::string_view value, Targets& to) {
       to.settings.PARENTDIRGROUP = value.substr(0, 3);
       return true;
     }},
    {"DIRGROUP",
     [](std::string_view value, Targets& to) {
       to.settings.DIRGROUP = value.substr(0, 3);
       return true;
     }},
    {"PARENTDIRNAME",
     [](std::string_view value, Targets& to) {
       to.settings.PARENTDIRNAME = value;
       return true;
     }},
    {"DIRRESERVE",
     [](std::string_view value, Targets& to) {
       return set_number(value, to.settings.DIRRESERVE, 100);
     }},
    {"RESERVEAREAS",
     [](std::string_view value, Targets& to) {
       return set_number(value, to.settings.RESERVEAREAS, std::numeric_limits<double>::max());
     }},
};

const SettingKey* find_key(std::string_view key) {
  for (const SettingKey& known : kSettingKeys)
    if (known.key == key) return &known;
  return nullptr;
}

}  // namespace

bool GETSETTING(std::string_view line, std::string& key, std::string& value) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  std::string found_key = codec::upper(codec::trim(line.substr(0, equals)));
  if (found_key.empty()) return false;
  key = std::move(found_key);
  value = codec::trim(line.substr(equals + 1));
  return true;
}

YesNo YESNOCHECK(std::string_view text) {
  const std::string word = codec::upper(codec::trim(text));
  if (word == "YES") return YesNo::yes;
  if (word == "NO") return YesNo::no;
  return YesNo::none;
}

bool SETSETTING(std::string_view line, report::RunState& state, Settings& settings,
                platform::VirtualScreen& screen) {
  KV_ROUTINE("SETSETTING");
  std::string key;
  std::string value;
  if (!GETSETTING(line, key, value)) return false;
  const SettingKey* known = find_key(key);
  if (known == nullptr) return false;
  Targets targets{state, settings, screen};
  return known->apply(value, targets);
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

    if (codec::trim(reference).empty()) {
      result += '%';
      continue;
    }
    // A condition: "=" keeps the rest of the line when the value matches, "#" when it does not.
    const std::size_t equals = reference.find('=');
    const bool keep_when_equal = equals != std::string_view::npos;
    const std::size_t split = keep_when_equal ? equals : reference.find('#');
    if (split != std::string_view::npos) {
      const std::string name = codec::trim(reference.substr(0, split));
      const std::string expected = codec::trim(reference.substr(split + 1));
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

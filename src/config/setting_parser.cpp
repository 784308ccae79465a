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

  if (key == "COLOR") {
    const YesNo answer = YESNOCHECK(value);
    if (answer == YesNo::none) return false;
    state.USECOLOR = answer == YesNo::yes && state.color_display;
    if (!state.USECOLOR) screen.set_color(state.SAVEDCOLOR);
    return true;
  }
  if (key == "LOGNAME") {
    state.LOGNAME = value;  // as written: the file system looks it up in this spelling first
    return true;
  }
  if (key == "DISPLEVELS") return set_levels(value, state.DISPLEVELS);
  if (key == "LOGLEVELS") return set_levels(value, state.LOGLEVELS);
  if (key == "FMAIL") {
    settings.FMAIL = PREPPATH(value);
    return true;
  }
  if (key == "CONCORD") {
    settings.CONCORD = PREPPATH(value);
    return true;
  }
  if (key == "DATABASE") {
    state.DATABASE = PREPPATH(value);
    return true;
  }
  if (key == "AREATAGASNAME") return set_yes_no(value, settings.AREATAGASNAME);
  if (key == "CONVERTORIGIN") return set_yes_no(value, settings.CONVERTORIGIN);
  if (key == "STRUCTURED") return set_yes_no(value, settings.STRUCTURED);
  if (key == "SORTDIR") return set_yes_no(value, settings.SORTDIR);
  if (key == "KEEPBOARDNUMBERS") return set_yes_no(value, settings.KEEPBOARDNUMBERS);
  if (key == "PARENTDIRGROUP") {
    settings.PARENTDIRGROUP = value.substr(0, 3);
    return true;
  }
  if (key == "DIRGROUP") {
    settings.DIRGROUP = value.substr(0, 3);
    return true;
  }
  if (key == "PARENTDIRNAME") {
    settings.PARENTDIRNAME = value;
    return true;
  }
  if (key == "DIRRESERVE") return set_number(value, settings.DIRRESERVE, 100);
  if (key == "RESERVEAREAS") {
    return set_number(value, settings.RESERVEAREAS, std::numeric_limits<double>::max());
  }
  return false;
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

#pragma once
// The configuration file reader: [SETTINGS], [ECHOGROUPS] and [NETGROUPS], comments after ";"
// and on lines that begin with "#", environment references. Every setting has a default, so a
// missing KORVALIN.INI is no error; a file the user named must be there.
#include <functional>
#include <string>

#include "config/group_tables.h"
#include "config/settings.h"
#include "platform/system_info.h"
#include "report/input_file.h"
#include "report/messages.h"

namespace config {

// What a missing configuration file means: the defaults (KORVALIN.INI, which may be left out),
// or the end of the run (a file named on the command line: converting with the defaults
// instead would write somewhere the user never meant).
enum class IfMissing { kUseDefaults, kEndRun };

// What the configuration file is read into. `apply_color` takes a COLOR line's answer the
// moment it is read, so that the messages after it are shown in the colours it chose.
struct ConfigTargets {
  Settings& settings;
  RunSettings& run;
  GroupTables& groups;
  std::function<void(bool)> apply_color;
};

// Reads the named file once and fills the targets, reporting every bad line with its line
// number and going on; environment references are looked up in `info`. kFailed, once reported,
// when a file that exists cannot be opened or read, and when a file that must exist is missing:
// the run ends then. The file is closed again before this returns.
report::Result READINI(report::Messages& out, report::Inputs& inputs, platform::SystemInfo& info,
                       const std::string& file_name, const ConfigTargets& to,
                       IfMissing if_missing = IfMissing::kUseDefaults);

}  // namespace config

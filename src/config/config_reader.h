#pragma once
// The configuration file reader: [SETTINGS], [ECHOGROUPS] and [NETGROUPS], comments after ";"
// and on lines that begin with "#", environment references. Every setting has a default, so a
// missing KORVALIN.INI is no error; a file the user named must be there.
#include <string>

#include "config/group_tables.h"
#include "config/settings.h"
#include "run/run.h"

namespace config {

// What a missing configuration file means: the defaults (KORVALIN.INI, which may be left out),
// or the end of the run (a file named on the command line: converting with the defaults
// instead would write somewhere the user never meant).
enum class IfMissing { kUseDefaults, kEndRun };

// Reads the named file once and fills the settings (where each lands: settings.h) and the group
// tables, reporting every bad line with its line number and going on. Ends the run through
// run.FILEIOERRO() (throws report::ExitRequest) when a file that exists cannot be opened or
// read, and when a file that must exist is missing. The file is closed again before this returns.
void READINI(run::Run& run, const std::string& file_name, Settings& settings,
             GroupTables& groups, IfMissing if_missing = IfMissing::kUseDefaults);

}  // namespace config

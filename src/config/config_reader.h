#pragma once
// The configuration file reader: [SETTINGS], [ECHOGROUPS] and [NETGROUPS], comments after ";",
// environment references. Every setting has a default, so a missing file is no error.
#include <string>

#include "config/group_tables.h"
#include "config/settings.h"
#include "report/run.h"

namespace config {

// Reads the named file once and fills the settings (the record and the run state's COLOR,
// LOGNAME, DISPLEVELS, LOGLEVELS) and the group tables, reporting every bad line with its line
// number and going on. A missing file leaves the defaults. A file that exists but cannot be
// opened or read ends the run through run.FILEIOERRO() (throws report::ExitRequest). The file
// is closed again before this returns.
void READINI(report::Run& run, const std::string& file_name, Settings& settings,
             GroupTables& groups);

}  // namespace config

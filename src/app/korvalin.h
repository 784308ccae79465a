#pragma once
// The converter routine: reads FMail's files, plans the layout, writes MAREAS.DAT.
#include "config/group_tables.h"
#include "config/settings.h"
#include "run/run.h"

namespace app {

// 0 when MAREAS.DAT was written in full, 5 once a failure has been reported. Ends the run
// (report::ExitRequest) where a stage gives up at once, and when KEEPBOARDNUMBERS has no
// directory to keep the area database in.
int KORVALIN(run::Run& run, const config::Settings& settings, config::GroupTables& groups);

}  // namespace app

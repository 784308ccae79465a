#pragma once
// The converter routine: reads FMail's files, plans the layout, writes MAREAS.DAT.
#include "config/group_tables.h"
#include "config/settings.h"
#include "report/messages.h"
#include "run/run.h"

namespace app {

// kDone when MAREAS.DAT was written in full (a dry run: kDone or kDiffers, as the comparison
// came out), kFailed once a failure has been reported, also when KEEPBOARDNUMBERS has no
// directory to keep the area database in.
report::Result KORVALIN(run::Run& run, const config::Settings& settings,
                        config::GroupTables& groups);

}  // namespace app

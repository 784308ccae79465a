#pragma once
// The first stage of the conversion: FMail's main configuration FMAIL.CFG gives the Hudson
// message base path, one area entry per netmail board of a defined AKA, and the FMail group
// names that complete the echo group table.
#include <string>

#include "config/group_tables.h"
#include "config/settings.h"
#include "fmail/area_entry.h"
#include "report/run.h"

namespace fmail {

inline constexpr std::size_t kFmailCfgSize = 18432;  // FMail 1.22 is known by this size alone

// Reads settings.FMAIL + "FMAIL.CFG": appends the netmail entries to `areas` in AKA order,
// completes both group tables and sets `hudson_path`. 0 on success; 5 once the failure (missing
// file, wrong size, cannot open, short read) has been reported. The file is closed on return.
int read_fmail_cfg(report::Run& run, const config::Settings& settings, config::GroupTables& groups,
                   AreaList& areas, std::string& hudson_path);

}  // namespace fmail

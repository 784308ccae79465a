#pragma once
// The first stage of the conversion: FMail's main configuration FMAIL.CFG gives the Hudson
// message base path, one area entry per netmail board of a defined AKA, and the FMail group
// names that complete the echo group table.
#include <string>

#include "config/group_tables.h"
#include "area/area_entry.h"
#include "run/run.h"

namespace fmail {

inline constexpr std::size_t kFmailCfgSize = 18432;  // FMail 1.22 is known by this size alone

// Reads `fmail_dir` + "FMAIL.CFG" (the FMAIL setting, a directory with its separator):
// appends the netmail entries to `areas` in AKA order, completes both group tables and sets
// `hudson_path`. 0 on success; 5 once the failure (missing file, wrong size, cannot open, short
// read) has been reported, with the system's cause where the system refused the file. The file
// is closed on return. It never ends the run itself (only a message may: a break key, a log file
// that fails).
int read_fmail_cfg(run::Run& run, const std::string& fmail_dir, config::GroupTables& groups,
                   area::AreaList& areas, std::string& hudson_path);

}  // namespace fmail

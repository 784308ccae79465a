#pragma once
// The second stage of the conversion: FMail's area file FMAIL.AR, a 50-byte header and records
// of the size the header gives, read record by record through a bounded buffer. The record size
// also tells FMail 1.2x records from those of FMail 1.4x to 2.x (512 + 10 x n bytes, n export
// links from 64 to 256), which hold the fields from the security blocks on 512 bytes lower.
#include <string>

#include "config/settings.h"
#include "fmail/area_entry.h"
#include "report/run.h"

namespace fmail {

// Reads settings.FMAIL + "FMAIL.AR" and appends one entry per area that has a message base (own
// path or Hudson board; Hudson areas get `hudson_path`); a record that the file cuts short within
// its fields is skipped with a warning. 0 on success; 5 once the failure
// (missing file, cannot open, read error) has been reported. The file is closed on return.
int read_fmail_ar(report::Run& run, const config::Settings& settings,
                  const std::string& hudson_path, AreaList& areas);

}  // namespace fmail

#pragma once
// The second stage of the conversion: FMail's area file FMAIL.AR, a 50-byte header and records
// of the size the header gives, read record by record through a bounded buffer. The record size
// tells FMail 1.2x records (1,024 bytes) from those of FMail 1.4x to 2.x (512 + 10 x n bytes,
// n export links from 64 to 256), which hold the fields from the security blocks on 512 bytes
// lower.
#include <string>

#include "area/area_entry.h"
#include "run/run.h"

namespace fmail {

// Reads `fmail_dir` + "FMAIL.AR" (the FMAIL setting, a directory with its separator) and
// appends one entry per area that has a message base (own path or Hudson board; Hudson areas get
// `hudson_path`), leaving out the areas that a later FMail keeps off the BBS. A file that FMail
// 1.20 to 2.x cannot have written whole (not an area file, a record size of no such version, fewer
// records than its header counts) is refused once its header has been shown. 0 on success; 5
// once the failure (missing file, cannot open, read error, refused file) has been reported, with
// the system's cause where the system refused the file. The file is closed on return. It never
// ends the run itself (only a message may: a break key, a log file that fails).
int read_fmail_ar(run::Run& run, const std::string& fmail_dir, const std::string& hudson_path,
                  area::AreaList& areas);

}  // namespace fmail

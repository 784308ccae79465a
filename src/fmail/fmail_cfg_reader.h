#pragma once
// The first stage of the conversion: FMail's main configuration FMAIL.CFG gives the Hudson
// message base path, one area entry per netmail board of a defined AKA, and the FMail group
// names that complete the echo group table.
#include <optional>
#include <string>
#include <vector>

#include "area/area_entry.h"
#include "area/area_list.h"
#include "codec/fields.h"
#include "config/group_tables.h"
#include "report/input_file.h"
#include "report/messages.h"

namespace fmail {

inline constexpr std::size_t kFmailCfgSize = 18432;  // FMail 1.22 is known by this size alone

// What FMAIL.CFG gives, and the lines that show it in order.
struct DecodedCfg {
  std::string hudson_path;
  std::vector<area::AreaEntry>
      netmail;                 // one entry per netmail board of a defined AKA, in AKA order
  config::GroupTables groups;  // the tables given, completed
  std::vector<std::string> notes;
  // Why no FMail 1.20 to 2.x wrote these bytes, as the end of the message that names the file;
  // nothing after the version is decoded then.
  std::optional<std::string> refusal;
};

// Decodes the bytes of FMAIL.CFG (fields a shorter buffer lacks read as zero bytes) and completes
// `groups`: every group the configuration file left without a name or string gets FMail's. FMail
// 1.20 to 2.x write version 0.94 and their setup program takes 0.92 to 0.94: any other version is
// refused, since 18,432 bytes of anything would otherwise pass.
DecodedCfg decode_fmail_cfg(codec::Bytes cfg, config::GroupTables groups);

// Reads `fmail_dir` + "FMAIL.CFG" (the FMAIL setting, a directory with its separator):
// appends the netmail entries to `areas` in AKA order, completes both group tables and sets
// `hudson_path`. kFailed once the failure (missing file, wrong size, cannot open, short read, a
// version no FMail 1.20 to 2.x writes) has
// been reported, with the system's cause where the system refused the file. The file is closed
// on return. It never ends the run itself (only a message may: a break key, a log file that
// fails).
report::Result read_fmail_cfg(report::Messages& out, report::Inputs& inputs,
                              const std::string& fmail_dir, config::GroupTables& groups,
                              area::AreaList& areas, std::string& hudson_path);

}  // namespace fmail

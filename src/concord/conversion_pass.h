#pragma once
// The last stage of the conversion: MAREAS.DAT written end to end, with the directory section,
// the areas at their board numbers, and the reserve section.
#include <cstddef>
#include <optional>
#include <string>

#include "area/area_entry.h"
#include "area/area_list.h"
#include "config/group_tables.h"
#include "config/settings.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "report/input_file.h"
#include "report/messages.h"

namespace concord {

// How many areas the old file has, and how many of them the new file moves to other boards.
struct OldAreaMatch {
  std::size_t old_areas = 0;
  std::size_t moved = 0;
};

// What the pass is given of the run.
struct PassContext {
  report::Messages& out;
  platform::FileSystem& fs;
  platform::Clock& clock;
  const report::Inputs& inputs;  // must still be the files read before anything is replaced
  std::string database_dir;      // of AREAS.FDD and AREAS.FDI, with its separator
  bool dry_run = false;          // convert and compare, write nothing
  bool adopt = false;            // a new database learns the boards of the existing MAREAS.DAT
  // Set the moment MAREAS.DAT has taken the old file's place: from then on the conversion is
  // done, whatever a later message meets.
  bool& committed;
  // Where given: the areas of the old MAREAS.DAT (a whole number of records, read before it is
  // replaced) matched with the new file's, once the new file is complete.
  std::optional<OldAreaMatch>* compared = nullptr;
};

// A pass that is no dry run empties `areas` once their records are written.
// kDone when every record was written and MAREAS.DAT replaced; kFailed once a failure was
// reported (the old MAREAS.DAT then stays exactly as it was). A dry run: kDone when the new file
// would be byte for byte the old one, kDiffers when it would differ or there is none.
report::Result convert_areas(const PassContext& context, const config::Settings& settings,
                             const config::GroupTables& groups, area::AreaList& areas,
                             const area::AreaList& directory_entries);

}  // namespace concord

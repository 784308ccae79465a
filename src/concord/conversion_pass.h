#pragma once
// The last stage of the conversion: MAREAS.DAT written end to end, with the directory section,
// the areas at their board numbers, and the reserve section.
#include "config/group_tables.h"
#include "config/settings.h"
#include "area/area_entry.h"
#include "run/run.h"

namespace concord {

// 0 when every record was written and MAREAS.DAT replaced; 5 once a failure was reported (the
// old MAREAS.DAT then stays exactly as it was).
int convert_areas(run::Run& run, const config::Settings& settings,
                  const config::GroupTables& groups, area::AreaList& areas,
                  area::AreaList& directory_entries);

}  // namespace concord

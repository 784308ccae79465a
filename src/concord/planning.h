#pragma once
// The structured layout: one top-level directory per Concord group string, each holding the
// areas of that group and a parent record leading back to the top (directory 0).
#include <cstdint>
#include <string>
#include <vector>

#include "area/area_entry.h"
#include "area/area_list.h"
#include "config/group_tables.h"
#include "config/settings.h"
#include "report/messages.h"

namespace concord {

struct GroupRecord {
  std::string CGROUP;        // key of the group list; no two records share it
  std::string GROUPNAME;     // of the group table entry through which CGROUP was first met
  std::uint32_t MINSEC = 0;  // lowest SECURITY1 of the group's areas, at most 32767
  std::uint32_t DIRNO = 0;   // position when added (1, 2, ...); kept through the sort
};

struct DirectoryLayout {
  std::vector<GroupRecord> groups;   // sorted by upper-cased name under SORTDIR
  area::AreaList directory_entries;  // per group: its directory record, then its parent
};

// Builds the group list and the directory entries, reporting each step, and sets INDIR of every
// area to its group's DIRNO. Call it only when STRUCTURED is on. Groups whose upper-cased names
// are equal keep the order in which they were first met.
DirectoryLayout plan_structure(report::Messages& out, area::AreaList& areas,
                               const config::GroupTables& groups, const config::Settings& settings);

}  // namespace concord

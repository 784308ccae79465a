#include "concord/planning.h"

#include <algorithm>

#include "area/area_list.h"
#include "base/text.h"
#include "fmail/area_rules.h"

namespace concord {

namespace {

constexpr std::uint32_t kSecurityCap = 32767;

area::AreaEntry directory_entry(const std::string& name, const std::string& group,
                                std::uint32_t security) {
  area::AreaEntry e;
  e.TAG = name;
  e.COMMENT = name;
  e.QWKDESC = " ";
  e.CGROUP = group;
  for (area::SecurityBlock& block : e.security) block.level = security;
  e.ISDIR = true;
  e.ACTIVE = true;
  return e;
}

// Character codes as unsigned bytes, so names with bytes of 0x80 and above sort after ASCII.
bool name_before(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace

DirectoryLayout plan_structure(report::Messages& out, area::AreaList& areas,
                               const config::GroupTables& groups,
                               const config::Settings& settings) {
  out.STDOUT("+ Examining areas and groups for structured configuration");
  out.STDOUT("- Creating group list");

  // Looked up once: every later step needs each area's group string again.
  std::vector<fmail::GroupOf> group_of_area;
  std::vector<std::uint32_t> level_of_area;
  group_of_area.reserve(areas.size());
  level_of_area.reserve(areas.size());
  for (const area::AreaEntry& area : areas) {
    group_of_area.push_back(fmail::group_of(area, groups));
    level_of_area.push_back(area.security[0].level);
  }

  DirectoryLayout plan;
  for (const fmail::GroupOf& g : group_of_area) {
    const bool known = std::any_of(plan.groups.begin(), plan.groups.end(), [&](const auto& r) {
      return base::same_text(r.CGROUP, g.CGROUP);
    });
    if (known) continue;
    out.STDOUT("- Adding group <" + g.CGROUP + ">: " + g.GROUPNAME + " to grouplist");
    plan.groups.push_back(
        {g.CGROUP, g.GROUPNAME, 0, static_cast<std::uint32_t>(plan.groups.size() + 1)});
  }

  for (GroupRecord& group : plan.groups) {
    std::uint32_t low = kSecurityCap;
    out.STDOUT("- Examining security for group <" + group.CGROUP + ">: " + group.GROUPNAME);
    for (std::size_t i = 0; i < areas.size(); ++i) {
      if (!base::same_text(group_of_area[i].CGROUP, group.CGROUP)) continue;
      low = std::min(low, level_of_area[i]);
      areas.set_indir(i, group.DIRNO);
    }
    group.MINSEC = low;
  }

  if (settings.SORTDIR) {
    out.STDOUT("- Sorting directory entries");
    std::stable_sort(plan.groups.begin(), plan.groups.end(),
                     [](const GroupRecord& a, const GroupRecord& b) {
                       return name_before(base::upper(a.GROUPNAME), base::upper(b.GROUPNAME));
                     });
  }

  out.STDOUT("- Adding directory entries to internal area-list");
  for (const GroupRecord& group : plan.groups) {
    area::AreaEntry dir =
        directory_entry(group.GROUPNAME,
                        settings.DIRGROUP.empty() ? group.CGROUP : settings.DIRGROUP, group.MINSEC);
    dir.OPENSDIR = group.DIRNO;
    plan.directory_entries.push_back(std::move(dir));

    area::AreaEntry parent =
        directory_entry(settings.PARENTDIRNAME, settings.PARENTDIRGROUP, group.MINSEC);
    parent.INDIR = group.DIRNO;
    plan.directory_entries.push_back(std::move(parent));
  }
  return plan;
}

}  // namespace concord

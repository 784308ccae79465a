/*
 * Turns a flat area list into one directory per group. One pass over the areas collects the groups
 * and their lowest security, a second writes each area's directory number, and only then are the
 * groups optionally sorted and turned into pairs of directory and parent entries. DIRNO ties these
 * together: the areas and the parent carry it in INDIR, the directory in OPENSDIR.
 */
#include "concord/planning.h"

#include <algorithm>

#include "area/area_list.h"
#include "base/text.h"
#include "fmail/area_rules.h"

namespace concord {

namespace {

// Start value for each group's minimum, and so its upper limit: areas at 40000 and 50000 give
// 32767.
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

  // Each area's group, as its place in the group list, and the lowest security of each group:
  // found in one look at every area.
  DirectoryLayout plan;
  // Holds places in plan.groups, which are valid only until that vector is sorted.
  std::vector<std::uint32_t> group_of_area;
  group_of_area.reserve(areas.size());
  area::AreaEntry area;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    areas.read_all_but_texts(i, area);
    const std::string_view cgroup = fmail::group_string(area, groups);
    const auto known = std::find_if(plan.groups.begin(), plan.groups.end(), [&](const auto& r) {
      return base::same_text(r.CGROUP, cgroup);
    });
    std::size_t k = static_cast<std::size_t>(known - plan.groups.begin());
    if (known == plan.groups.end()) {
      const fmail::GroupOf g = fmail::group_of(area, groups);
      out.STDOUT("- Adding group <" + g.CGROUP + ">: " + g.GROUPNAME + " to grouplist");
      // The number is worked out before the push, so the first group gets 1.
      plan.groups.push_back({g.CGROUP, g.GROUPNAME, kSecurityCap,
                             static_cast<std::uint32_t>(plan.groups.size() + 1)});
      k = plan.groups.size() - 1;
    }
    group_of_area.push_back(static_cast<std::uint32_t>(k));
    // Taken after the push above, which may move the vector's elements and leave an earlier
    // reference dangling.
    std::uint32_t& lowest = plan.groups[k].MINSEC;
    lowest = std::min(lowest, area.security[0].level);
  }

  for (const GroupRecord& group : plan.groups)
    out.STDOUT("- Examining security for group <" + group.CGROUP + ">: " + group.GROUPNAME);
  // Must run before the sort, after which the places in group_of_area could point at other groups.
  for (std::size_t i = 0; i < areas.size(); ++i)
    areas.set_indir(i, plan.groups[group_of_area[i]].DIRNO);

  if (settings.SORTDIR) {
    out.STDOUT("- Sorting directory entries");
    // Groups named B and A, met in that order, have DIRNO 1 and 2. Sorted, A comes first but still
    // has 2, so the numbers already given to areas hold.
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

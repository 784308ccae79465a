#pragma once
// The echo group table (FMail groups A to Z) and the net group table (AKA 0 to 31). The
// configuration file sets whole entries; the FMAIL.CFG reader completes the rest.
#include <array>
#include <optional>
#include <string>

namespace config {

struct GroupEntry {
  std::optional<std::string> GROUPNAME;  // absent until set
  std::optional<std::string> CGROUP;     // Concord group string, at most 3 characters
};

struct GroupTables {
  std::array<GroupEntry, 26> echo;  // entry 1 = group A
  std::array<GroupEntry, 32> net;   // entry 1 = AKA index 0

  GroupEntry& echo_group(int letter_no) { return echo.at(static_cast<std::size_t>(letter_no - 1)); }
  const GroupEntry& echo_group(int letter_no) const {
    return echo.at(static_cast<std::size_t>(letter_no - 1));
  }
  GroupEntry& net_group(int akano) { return net.at(static_cast<std::size_t>(akano - 1)); }
  const GroupEntry& net_group(int akano) const {
    return net.at(static_cast<std::size_t>(akano - 1));
  }
};

}  // namespace config

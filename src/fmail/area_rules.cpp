#include "fmail/area_rules.h"

namespace fmail {

namespace {

constexpr const char* kNoGroupName = "<Not defined>";

GroupOf from_table(const config::GroupEntry& entry) {
  return {entry.CGROUP.value_or(""), entry.GROUPNAME.value_or("")};
}

bool has_bit(std::uint32_t value, std::uint32_t bit) { return (value & bit) == bit; }

// The table entry of an entry's FMail group: net group AKANO for GROUPNO 0, echo group GROUPNO
// for 1..26; none for a group text or a number without a table entry.
const config::GroupEntry* table_group(const area::AreaEntry& entry,
                                      const config::GroupTables& groups) {
  const int* group_no = std::get_if<int>(&entry.GROUPNO);
  if (group_no == nullptr) return nullptr;
  if (*group_no == 0) {
    if (entry.AKANO >= 1 && entry.AKANO <= groups.net.size())
      return &groups.net_group(static_cast<int>(entry.AKANO));
  } else if (*group_no >= 1 && *group_no <= static_cast<int>(groups.echo.size())) {
    return &groups.echo_group(*group_no);
  }
  return nullptr;
}

}  // namespace

int group_from_mask(std::uint32_t mask) {
  // Halving keeps the fraction, so a mask with several bits takes one halving more than its
  // highest bit alone would; a double holds every step exactly.
  double m = mask;
  int g = 1;
  // Mask 4 goes 4, 2, 1 and gives 3; mask 5 goes 5, 2.5, 1.25, 0.625 and gives 4.
  while (m > 1) {
    m /= 2;
    ++g;
  }
  return g;
}

std::uint32_t mapped_byte(std::uint32_t fmail_value) {
  switch (fmail_value) {
    case 0:
      return 2;
    case 1:
      return 0;
    case 2:
      return 1;
    default:
      return fmail_value;
  }
}

std::uint32_t bit_class(std::uint32_t option_byte) {
  if (!has_bit(option_byte, 8)) return 2;
  return has_bit(option_byte, 32) ? 1 : 3;
}

std::uint32_t attributes(std::uint32_t option_byte, std::uint32_t option_word) {
  std::uint32_t result = 33;
  if (has_bit(option_byte, 64)) result |= 2;
  if (has_bit(option_word, 16)) result |= 16;
  if (has_bit(option_word, 8)) result |= 4;
  if (has_bit(option_word, 2)) result |= 2048;
  if (has_bit(option_word, 64)) result |= 128;
  return result;
}

GroupOf group_of(const area::AreaEntry& entry, const config::GroupTables& groups) {
  if (entry.CGROUP) return {*entry.CGROUP, *entry.CGROUP};
  if (const auto* text = std::get_if<std::string>(&entry.GROUPNO)) return {*text, *text};
  if (const config::GroupEntry* group = table_group(entry, groups)) return from_table(*group);
  return {"", kNoGroupName};
}

std::string_view group_string(const area::AreaEntry& entry, const config::GroupTables& groups) {
  if (entry.CGROUP) return *entry.CGROUP;
  if (const auto* text = std::get_if<std::string>(&entry.GROUPNO)) return *text;
  const config::GroupEntry* group = table_group(entry, groups);
  return group != nullptr && group->CGROUP ? std::string_view(*group->CGROUP) : std::string_view();
}

}  // namespace fmail

#pragma once
// The derivation rules that both FMail readers apply when they fill an area entry, and the
// lookup of an entry's group in the group tables.
#include <cstdint>
#include <string>
#include <string_view>

#include "area/area_entry.h"
#include "config/group_tables.h"

namespace fmail {

// GROUPNO from a group mask: 1 for a mask of 0 or 1, b + 1 for a single bit b; a mask with
// several bits gives two more than the position of its highest bit.
int group_from_mask(std::uint32_t mask);
// MAPPEDBYTE: 0 becomes 2, 1 becomes 0, 2 becomes 1, anything else stays.
std::uint32_t mapped_byte(std::uint32_t fmail_value);
// BITCLASS from the option byte: bit 3 clear 2; bits 3 and 5 set 1; bit 3 set, bit 5 clear 3.
std::uint32_t bit_class(std::uint32_t option_byte);
// ATTRIBUTES: 33, plus 2, 16, 4, 2048 and 128 by the option byte and option word.
std::uint32_t attributes(std::uint32_t option_byte, std::uint32_t option_word);

struct GroupOf {
  std::string CGROUP;
  std::string GROUPNAME;
};

// The group of an entry: its own CGROUP or the text in GROUPNO (named after it), net group AKANO
// for GROUPNO 0, echo group GROUPNO for 1..26; an entry whose group mask pointed past Z has no
// group: the empty group string named "<Not defined>". Absent table fields read as empty texts.
GroupOf group_of(const area::AreaEntry& entry, const config::GroupTables& groups);
// group_of(entry, groups).CGROUP without a copy: it lives in the entry or the tables.
std::string_view group_string(const area::AreaEntry& entry, const config::GroupTables& groups);

}  // namespace fmail

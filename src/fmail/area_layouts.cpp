/*
 * Finds the first layout row that fits a record size, along with its link count.
 */
#include "fmail/area_layouts.h"

namespace fmail {

std::optional<std::uint64_t> matching_links(const AreaLayout& row, std::uint64_t record_size) {
  // Keeps the unsigned subtraction below from wrapping.
  if (record_size < row.fixed_size) return std::nullopt;
  const std::uint64_t beyond = record_size - row.fixed_size;
  if (row.link_size == 0) return beyond == 0 ? std::optional<std::uint64_t>(0) : std::nullopt;
  const std::uint64_t links = beyond / row.link_size;
  // The division truncates: 1157 bytes leave 645, but 64 links fill only 640, so no match.
  if (links * row.link_size != beyond || links < row.min_links || links > row.max_links) {
    return std::nullopt;
  }
  return links;
}

std::optional<LayoutMatch> layout_for(std::uint64_t record_size) {
  for (const AreaLayout& row : kAreaLayouts) {
    // Tests for presence, so a match with 0 links counts.
    if (const std::optional<std::uint64_t> links = matching_links(row, record_size)) {
      return LayoutMatch{&row, *links};
    }
  }
  return std::nullopt;
}

}  // namespace fmail

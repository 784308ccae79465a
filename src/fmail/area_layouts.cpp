#include "fmail/area_layouts.h"

namespace fmail {

std::optional<LayoutMatch> layout_for(std::uint64_t record_size) {
  for (const AreaLayout& l : kAreaLayouts) {
    if (record_size < l.fixed_size) continue;
    const std::uint64_t beyond = record_size - l.fixed_size;
    if (l.link_size == 0) {
      if (beyond == 0) return LayoutMatch{&l, 0};
      continue;
    }
    const std::uint64_t links = beyond / l.link_size;
    if (links * l.link_size == beyond && links >= l.min_links && links <= l.max_links) {
      return LayoutMatch{&l, links};
    }
  }
  return std::nullopt;
}

}  // namespace fmail

/*
 * Builds the placeholder records: the public functions choose a text and a directory flag, and one
 * shared helper puts that text in both TAG and COMMENT and leaves what it does not set at
 * AreaEntry's defaults.
 */
#include "concord/fillers.h"

#include <string>

namespace concord {

namespace {

area::AreaEntry filler(const std::string& text, bool is_dir) {
  area::AreaEntry e;
  e.TAG = text;
  e.COMMENT = text;
  e.QWKDESC = " ";
  e.CGROUP = std::string();
  e.ISDIR = is_dir;
  e.ACTIVE = false;
  return e;
}

}  // namespace

area::AreaEntry reserved_for_directory() { return filler("Reserved for directory", true); }

area::AreaEntry no_area_defined(std::uint32_t board_no) {
  return filler("No area defined for board " + std::to_string(board_no), true);
}

area::AreaEntry reserved_for_area() { return filler("Reserved for an area", false); }

}  // namespace concord

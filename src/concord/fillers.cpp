/*
 * One helper sets what the three placeholder kinds have in common, so they differ only in their
 * text and in ISDIR; a board number goes into the text, not into a field.
 */
#include "concord/fillers.h"

#include <string>

namespace concord {

namespace {

fmail::AreaEntry filler(const std::string& text, bool is_dir) {
  fmail::AreaEntry e;
  e.TAG = text;
  e.COMMENT = text;
  e.QWKDESC = " ";
  e.CGROUP = std::string();
  e.ISDIR = is_dir;
  e.ACTIVE = false;
  return e;
}

}  // namespace

fmail::AreaEntry reserved_for_directory() { return filler("Reserved for directory", true); }

fmail::AreaEntry no_area_defined(std::uint32_t board_no) {
  return filler("No area defined for board " + std::to_string(board_no), true);
}

fmail::AreaEntry reserved_for_area() { return filler("Reserved for an area", false); }

}  // namespace concord

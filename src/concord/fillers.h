#pragma once
// The records the conversion pass writes on boards that hold no area. Each names itself in TAG
// and COMMENT, has QWKDESC " ", the empty group string (CGROUP), empty path and origin and every
// number 0.
#include <cstdint>

#include "area/area_entry.h"

namespace concord {

// "Reserved for directory": pads the directory section up to DIRRESERVE (a directory, inactive).
area::AreaEntry reserved_for_directory();
// "No area defined for board <board_no>": a stored board whose area is gone (a directory,
// inactive). `board_no` is the filler's own board number.
area::AreaEntry no_area_defined(std::uint32_t board_no);
// "Reserved for an area": pads the file up to RESERVEAREAS (neither directory nor active).
area::AreaEntry reserved_for_area();

}  // namespace concord

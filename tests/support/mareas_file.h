#pragma once
// A MAREAS.DAT for tests, one record per entry through the record writer with the default
// settings, as a sysop's own tool or an earlier run may have left it.
#include <string>
#include <vector>

#include "concord/record_writer.h"

namespace support {

inline std::string mareas_file(const std::vector<area::AreaEntry>& boards) {
  std::string out;
  for (const area::AreaEntry& e : boards) out += concord::build_record(e, {}, {});
  return out;
}

}  // namespace support

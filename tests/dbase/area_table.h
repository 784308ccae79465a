#pragma once
// The area table the tests of the dBASE table use, with helpers to fill and read it.
#include <cstdint>
#include <string>
#include <vector>

#include "dbase/dbase_table.h"

namespace testing_support {

inline const dbase::DbaseLayout kAreas{
    {{"AREATAG", 'C', 60}, {"CBOARD", 'N', 5}, {"CONVERTED", 'L', 1}}, "CBOARD"};
inline const dbase::DbaseFiles kFiles{"PROG\\AREAS.FDD", "PROG\\AREAS.FDI"};

struct Area {
  std::string tag;
  std::int64_t board;
  bool converted;
  bool operator==(const Area&) const = default;
};

inline void append(dbase::DbaseTable& table, const Area& area) {
  table.append_blank();
  table.set_text("AREATAG", area.tag);
  table.set_number("CBOARD", area.board);
  table.set_logical("CONVERTED", area.converted);
}

// Every record in index order, read through the table's own accessors.
inline std::vector<Area> walk(dbase::DbaseTable& table) {
  std::vector<Area> out;
  for (table.go_top(); !table.at_end(); table.skip()) {
    std::string tag = table.get_text("AREATAG");
    tag.erase(tag.find_last_not_of(' ') + 1);
    out.push_back({tag, table.get_number("CBOARD"), table.get_logical("CONVERTED")});
  }
  return out;
}

}  // namespace testing_support

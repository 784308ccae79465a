#pragma once
// Rows of an area table (a tag, a board number and whether it was converted, in the fields
// AREATAG, CBOARD and CONVERTED), filled and read through the table's own accessors. The layout
// is the caller's: the dBASE tests have one of their own, the whole-run tests use the area
// database's.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "dbase/dbase_table.h"

namespace support {

struct Area {
  std::string tag;
  std::int64_t board;
  bool converted;
  bool operator==(const Area&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Area& a) {
  return out << a.tag << "@" << a.board << (a.converted ? " T" : " F");
}

inline void append(dbase::DbaseTable& table, const Area& area) {
  table.append_blank();
  table.set_text("AREATAG", area.tag);
  table.set_number("CBOARD", area.board);
  table.set_logical("CONVERTED", area.converted);
}

// Every record in index order.
inline std::vector<Area> walk(dbase::DbaseTable& table) {
  std::vector<Area> out;
  for (table.go_top(); !table.at_end(); table.skip()) {
    std::string tag = table.get_text("AREATAG");
    tag.erase(tag.find_last_not_of(' ') + 1);
    out.push_back({tag, table.get_number("CBOARD"), table.get_logical("CONVERTED")});
  }
  return out;
}

// A table of these records, in this order, created and closed.
inline void write_table(platform::FileSystem& fs, const dbase::DbaseFiles& files,
                        const dbase::DbaseLayout& layout, platform::Clock& clock,
                        const std::vector<Area>& areas) {
  dbase::DbaseTable table = dbase::DbaseTable::create(fs, files, layout, clock);
  for (const Area& area : areas) append(table, area);
  table.close();
}

// Every record of the table in the files, in index order.
inline std::vector<Area> read_table(platform::FileSystem& fs, const dbase::DbaseFiles& files,
                                    const dbase::DbaseLayout& layout, platform::Clock& clock) {
  dbase::DbaseTable table = dbase::DbaseTable::open(fs, files, layout, clock);
  std::vector<Area> out = walk(table);
  table.close();
  return out;
}

}  // namespace support

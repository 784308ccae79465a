// Any AREAS.FDD and AREAS.FDI contents (the input's first two bytes say where the table ends):
// the table is opened, walked in board order, changed, closed and opened again. A damaged pair
// must end in a reported failure, never a crash or a read outside the files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/error.h"
#include "concord/area_database.h"
#include "dbase/dbase_table.h"
#include "support/fake_system.h"

namespace {

const dbase::DbaseLayout& kLayout = concord::area_table_layout();
const dbase::DbaseFiles kFiles{"PROG/AREAS.FDD", "PROG/AREAS.FDI"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t split = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
  const char* bytes = reinterpret_cast<const char*>(data + 2);
  support::FakeSystem fake;
  fake.fs.put(kFiles.table, std::string(bytes, split));
  fake.fs.put(kFiles.index, std::string(bytes + split, size - 2 - split));
  try {
    dbase::DbaseTable table = dbase::DbaseTable::open(fake.fs, kFiles, kLayout, fake.clock);
    for (table.go_top(); !table.at_end(); table.skip()) {
      (void)table.get_text("AREATAG");
      table.set_logical("CONVERTED", table.get_number("CBOARD") % 2 == 0);
    }
    table.append_blank();
    table.set_text("AREATAG", "FUZZ.NEW");
    table.set_number("CBOARD", 12345);
    table.close();
    dbase::DbaseTable again = dbase::DbaseTable::open(fake.fs, kFiles, kLayout, fake.clock);
    for (again.go_top(); !again.at_end(); again.skip()) (void)again.get_number("CBOARD");
    again.close();
  } catch (const base::Error&) {
  }
  return 0;
}

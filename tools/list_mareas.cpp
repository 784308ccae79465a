// list_mareas PATH: one line per record of a MAREAS.DAT, in UTF-8, with any departure from the
// record form the converter writes noted under the record. Exit code 0, or 1 when the file
// cannot be read, 2 on a wrong command line.
#include <cstdint>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "concord/mareas_layout.h"
#include "concord/mareas_listing.h"
#include "concord/mareas_reader.h"
#include "platform/cp437.h"
#include "platform/host_system.h"

namespace {

int list(const std::string& path) {
  const auto fs = platform::host_file_system();
  auto file = fs->open_read(path);
  if (!file) {
    std::cerr << "list_mareas: cannot open " << path << "\n";
    return 1;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->size()));
  if (file->read(bytes) != bytes.size()) {
    std::cerr << "list_mareas: cannot read " << path << "\n";
    return 1;
  }

  const std::vector<concord::MareasRecord> records = concord::parse_file(bytes);
  std::cout << concord::listing_header() << "\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::cout << platform::cp437_to_utf8(concord::listing_line(i + 1, records[i])) << "\n";
    for (const std::string& fault : concord::layout_faults(records[i])) {
      std::cout << "       ! " << platform::cp437_to_utf8(fault) << "\n";
    }
  }
  std::cout << records.size() << " records";
  if (const std::size_t rest = bytes.size() % concord::mareas::kRecordSize; rest != 0) {
    std::cout << ", and " << rest << " bytes after the last whole record";
  }
  std::cout << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: list_mareas PATH\n";
    return 2;
  }
  try {
    return list(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "list_mareas: " << e.what() << "\n";
    return 1;
  }
}

// Any MAREAS.DAT contents, as a user may hand list_mareas a damaged file: reading the records
// back and listing them must neither crash nor read outside the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "concord/mareas_listing.h"
#include "concord/mareas_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::vector<concord::MareasRecord> records = concord::parse_file(bytes);
  for (std::size_t i = 0; i < records.size(); ++i) {
    (void)concord::listing_line(i + 1, records[i]);
    (void)concord::layout_faults(records[i]);
  }
  return 0;
}

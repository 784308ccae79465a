// list_mareas PATH: one line per record of a MAREAS.DAT, in UTF-8, with any departure from the
// record form the converter writes noted under the record. Exit code 0, or 1 when the file
// cannot be read, 2 on a wrong command line.
//
// list_mareas OLD NEW: the boards whose records differ between two MAREAS.DAT files, one line
// per board, then how the areas compare (matched by tag as every conversion run matches them)
// and each area that moved, in UTF-8. Exit code 0 when both hold the same boards, 1 when they
// differ, 2 on trouble (a file that cannot be read or is no whole number of records, a wrong
// command line).
//
// With --json first, the same as JSON (one array of boards, or the comparison), same exit codes.
#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "concord/area_matching.h"
#include "concord/mareas_diff.h"
#include "concord/mareas_json.h"
#include "concord/mareas_layout.h"
#include "concord/mareas_listing.h"
#include "concord/mareas_reader.h"
#include "platform/host_system.h"

namespace {

// The whole file, or nullopt after saying why not.
std::optional<std::vector<std::uint8_t>> read_whole(const std::string& path) {
  const auto fs = platform::host_file_system();
  auto opened = fs->open_read(path);
  const auto size = opened ? (*opened)->size() : platform::Result<std::uint64_t>(opened.error());
  if (!size) {
    std::cerr << "list_mareas: cannot open " << path << "\n";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
  const auto arrived = (*opened)->read(bytes);
  if (!arrived || *arrived != bytes.size()) {
    std::cerr << "list_mareas: cannot read " << path << "\n";
    return std::nullopt;
  }
  return bytes;
}

// Bytes after the last whole record, said on standard error so the JSON stays parseable.
void note_rest(const std::string& path, std::size_t size) {
  if (const std::size_t rest = size % concord::mareas::kRecordSize; rest != 0)
    std::cerr << "list_mareas: " << path << " has " << rest
              << " bytes after the last whole record\n";
}

int list_json(const std::string& path) {
  const std::optional<std::vector<std::uint8_t>> bytes = read_whole(path);
  if (!bytes) return 1;
  std::cout << concord::boards_json(concord::parse_file(*bytes));
  note_rest(path, bytes->size());
  return 0;
}

int list(const std::string& path) {
  const std::optional<std::vector<std::uint8_t>> bytes = read_whole(path);
  if (!bytes) return 1;

  const std::vector<concord::MareasRecord> records = concord::parse_file(*bytes);
  std::cout << concord::listing_header() << "\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::cout << base::cp437_to_utf8(concord::listing_line(i + 1, records[i])) << "\n";
    for (const std::string& fault : concord::layout_faults(records[i])) {
      std::cout << "       ! " << base::cp437_to_utf8(fault) << "\n";
    }
  }
  std::cout << records.size() << " records";
  if (const std::size_t rest = bytes->size() % concord::mareas::kRecordSize; rest != 0) {
    std::cout << ", and " << rest << " bytes after the last whole record";
  }
  std::cout << "\n";
  return 0;
}

// The whole file, when it is a whole number of records.
std::optional<std::vector<std::uint8_t>> whole_records(const std::string& path) {
  std::optional<std::vector<std::uint8_t>> bytes = read_whole(path);
  if (!bytes) return std::nullopt;
  if (bytes->size() % concord::mareas::kRecordSize != 0) {
    std::cerr << "list_mareas: " << path << " is no whole number of "
              << concord::mareas::kRecordSize << "-byte records (" << bytes->size() << " bytes)\n";
    return std::nullopt;
  }
  return bytes;
}

// The areas matched by tag; the exit code says, as in the text form, whether the boards differ.
int compare_json(const std::string& old_path, const std::string& new_path) {
  const auto old_bytes = whole_records(old_path);
  const auto new_bytes = whole_records(new_path);
  if (!old_bytes || !new_bytes) return 2;
  std::cout << concord::comparison_json(
      concord::match_areas(concord::areas_of(*old_bytes), concord::areas_of(*new_bytes)));
  return *old_bytes == *new_bytes ? 0 : 1;
}

int compare(const std::string& old_path, const std::string& new_path) {
  const auto old_bytes = whole_records(old_path);
  const auto new_bytes = whole_records(new_path);
  if (!old_bytes || !new_bytes) return 2;
  const std::vector<concord::MareasRecord> old_records = concord::parse_file(*old_bytes);
  const std::vector<concord::MareasRecord> new_records = concord::parse_file(*new_bytes);
  const std::vector<std::string> lines = concord::board_differences(old_records, new_records);
  if (lines.empty()) return 0;
  std::cout << "--- " << old_path << " (" << old_records.size() << " boards)\n";
  std::cout << "+++ " << new_path << " (" << new_records.size() << " boards)\n";
  for (const std::string& line : lines) std::cout << base::cp437_to_utf8(line) << "\n";
  const concord::AreaMatch match =
      concord::match_areas(concord::areas_of(*old_bytes), concord::areas_of(*new_bytes));
  std::cout << "Areas: " << concord::match_counts(match) << "\n";
  for (const concord::AreaMatch::Pair& moved : match.moved)
    std::cout << base::cp437_to_utf8(concord::moved_text(moved)) << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool json = argc > 1 && std::string(argv[1]) == "--json";
  if (json) {
    --argc;
    ++argv;
  }
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: list_mareas [--json] PATH\n       list_mareas [--json] OLD NEW\n";
    return 2;
  }
  try {
    const int code = argc == 2 ? (json ? list_json(argv[1]) : list(argv[1]))
                     : json    ? compare_json(argv[1], argv[2])
                               : compare(argv[1], argv[2]);
    std::cout.flush();
    return std::cout ? code : argc == 2 ? 1 : 2;
  } catch (const std::exception& e) {
    std::cerr << "list_mareas: " << e.what() << "\n";
    return argc == 2 ? 1 : 2;
  }
}

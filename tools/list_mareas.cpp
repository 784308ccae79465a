// list_mareas FILE: one line per record of a MAREAS.DAT, in UTF-8, with any departure from the
// record form the converter writes noted under the record.
// list_mareas OLD NEW: the boards whose records differ between two MAREAS.DAT files, one line
// per board, then how the areas compare (matched by tag as every conversion run matches them)
// and each area that moved, in UTF-8.
// Exit codes of both: 0 listed (or the same boards), 1 the boards differ, 2 trouble (a file that
// cannot be read or is no whole number of records, a wrong command line, output that cannot be
// written), said on standard error with the system's reason.
//
// With --json, the same as JSON (one array of boards, or the comparison), same exit codes.
#include <cerrno>
// In a Windows console the text goes out as characters, as korvalin's screen does; redirected,
// as UTF-8 with CR LF line ends there.
#include <cstdint>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/version.h"
#include "concord/area_matching.h"
#include "concord/mareas_diff.h"
#include "concord/mareas_json.h"
#include "concord/mareas_layout.h"
#include "concord/mareas_listing.h"
#include "concord/mareas_reader.h"
#include "platform/host_system.h"

namespace {

// What goes to standard output and standard error, written once at the end in the host's way
// (a Windows console gets characters, not UTF-8 bytes read in its code page).
std::ostringstream out;
std::ostringstream err;

constexpr int kListed = 0;  // also: the same boards
constexpr int kDiffer = 1;
constexpr int kTrouble = 2;

constexpr const char* kUsage =
    "Usage: list_mareas [--json] FILE\n"
    "       list_mareas [--json] OLD NEW\n"
    "\n"
    "Lists the boards of a Concord MAREAS.DAT one a line (FILE), or the boards whose records\n"
    "differ between two of them (OLD NEW), in UTF-8.\n"
    "\n"
    "      --json     the boards, or the comparison of the areas, as JSON\n"
    "  -h, --help, /? show this help and exit\n"
    "      --version  show the version and exit\n"
    "      --         the words after it are file names\n"
    "\n"
    "Exit status, also with --json: 0 listed, or the same boards; 1 the boards differ;\n"
    "2 trouble (a file that cannot be read or is no whole number of 405-byte records, a wrong\n"
    "command line, output that cannot be written), said on standard error.\n";

// What the command line asks for; nothing here looks at a file.
struct Command {
  enum class Kind { help, version, list, compare, wrong };
  Kind kind = Kind::wrong;
  std::vector<std::string> files;
  std::string complaint;  // what is wrong with the command line
  bool json = false;
};

Command read_command_line(const std::vector<std::string>& words) {
  using Kind = Command::Kind;
  std::vector<std::string> files;
  bool options_end = false;
  bool json = false;
  for (const std::string& word : words) {
    if (!options_end && word == "--") {
      options_end = true;
    } else if (!options_end && word == "/?") {
      return {Kind::help, {}, {}};
    } else if (!options_end && word == "--json") {
      json = true;
    } else if (!options_end && word.size() > 1 && word[0] == '-') {
      if (word == "--help" || word == "-h") return {Kind::help, {}, {}};
      if (word == "--version") return {Kind::version, {}, {}};
      return {Kind::wrong, {}, "unknown option " + word};
    } else {
      files.push_back(word);
    }
  }
  if (files.size() == 1) return {Kind::list, files, {}, json};
  if (files.size() == 2) return {Kind::compare, files, {}, json};
  return {Kind::wrong, {}, files.empty() ? "no file named" : "more than two files named"};
}

// Why the system refused, in UTF-8 like every line of the tool.
std::string reason(const platform::FsError& error) {
  platform::FsError own = error;
  own.path.clear();  // a host path is UTF-8 already
  std::string text = base::cp437_to_utf8(platform::cause_text(own));
  if (!error.path.empty()) text += " (" + error.path + ")";
  return text;
}

// The bytes of a whole MAREAS.DAT that is a whole number of records, or nullopt after saying
// why not.
std::optional<std::vector<std::uint8_t>> whole_records(const std::string& path) {
  const auto fs = platform::host_file_system();
  auto opened = fs->open_read(path);
  const auto size = opened ? (*opened)->size() : platform::Result<std::uint64_t>(opened.error());
  if (!size) {
    err << "list_mareas: cannot open " << path << ": " << reason(size.error()) << "\n";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
  const auto arrived = (*opened)->read(bytes);
  if (!arrived) {
    err << "list_mareas: cannot read " << path << ": " << reason(arrived.error()) << "\n";
    return std::nullopt;
  }
  if (*arrived != bytes.size()) {
    err << "list_mareas: cannot read " << path << ": it ended after " << *arrived << " of "
        << bytes.size() << " bytes\n";
    return std::nullopt;
  }
  if (bytes.size() % concord::mareas::kRecordSize != 0) {
    err << "list_mareas: " << path << " is no whole number of " << concord::mareas::kRecordSize
        << "-byte records (" << bytes.size() << " bytes)\n";
    return std::nullopt;
  }
  return bytes;
}

int list_json(const std::string& path) {
  const auto bytes = whole_records(path);
  if (!bytes) return kTrouble;
  out << concord::boards_json(concord::parse_file(*bytes));
  return kListed;
}

int list(const std::string& path) {
  const auto bytes = whole_records(path);
  if (!bytes) return kTrouble;
  const std::vector<concord::MareasRecord> records = concord::parse_file(*bytes);
  out << concord::listing_header() << "\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    out << base::cp437_to_utf8(concord::listing_line(i + 1, records[i])) << "\n";
    for (const std::string& fault : concord::layout_faults(records[i])) {
      out << "       ! " << base::cp437_to_utf8(fault) << "\n";
    }
  }
  out << records.size() << " records\n";
  return kListed;
}

// The areas matched by tag; the exit code says, as in the text form, whether the boards differ.
int compare_json(const std::string& old_path, const std::string& new_path) {
  const auto old_bytes = whole_records(old_path);
  const auto new_bytes = whole_records(new_path);
  if (!old_bytes || !new_bytes) return kTrouble;
  out << concord::comparison_json(
      concord::match_areas(concord::areas_of(*old_bytes), concord::areas_of(*new_bytes)));
  return *old_bytes == *new_bytes ? kListed : kDiffer;
}

int compare(const std::string& old_path, const std::string& new_path) {
  const auto old_bytes = whole_records(old_path);
  const auto new_bytes = whole_records(new_path);
  if (!old_bytes || !new_bytes) return kTrouble;
  const std::vector<concord::MareasRecord> old_records = concord::parse_file(*old_bytes);
  const std::vector<concord::MareasRecord> new_records = concord::parse_file(*new_bytes);
  const std::vector<std::string> lines = concord::board_differences(old_records, new_records);
  if (lines.empty()) return kListed;
  out << "--- " << old_path << " (" << old_records.size() << " boards)\n";
  out << "+++ " << new_path << " (" << new_records.size() << " boards)\n";
  for (const std::string& line : lines) out << base::cp437_to_utf8(line) << "\n";
  const concord::AreaMatch match =
      concord::match_areas(concord::areas_of(*old_bytes), concord::areas_of(*new_bytes));
  out << "Areas: " << concord::match_counts(match) << "\n";
  for (const concord::AreaMatch::Pair& moved : match.moved)
    out << base::cp437_to_utf8(concord::moved_text(moved)) << "\n";
  return kDiffer;
}

int run(const Command& command) {
  switch (command.kind) {
    case Command::Kind::help:
      out << kUsage;
      return kListed;
    case Command::Kind::version:
      out << base::cp437_to_utf8(std::string("list_mareas, ") + base::kVersionLine) << "\n";
      return kListed;
    case Command::Kind::list:
      return command.json ? list_json(command.files[0]) : list(command.files[0]);
    case Command::Kind::compare:
      return command.json ? compare_json(command.files[0], command.files[1])
                          : compare(command.files[0], command.files[1]);
    case Command::Kind::wrong:
      break;
  }
  err << "list_mareas: " << command.complaint << "\nTry 'list_mareas --help'.\n";
  return kTrouble;
}

}  // namespace

int main(int argc, char** argv) {
  int code = kTrouble;
  try {
    const Command command = read_command_line(platform::command_words(argc, argv));
    code = run(command);
  } catch (const std::exception& e) {
    err << "list_mareas: " << e.what() << "\n";
    code = kTrouble;
  }
  errno = 0;
  const bool written = platform::write_standard_output(out.str());
  const int error = errno;
  if (!written) {
    err << "list_mareas: cannot write the output"
        << (error != 0 ? ": " + base::cp437_to_utf8(platform::os_error_text(error)) : "") << "\n";
  }
  platform::write_standard_error(err.str());
  return written ? code : kTrouble;
}

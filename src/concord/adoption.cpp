#include "concord/adoption.h"

#include <array>
#include <cstdint>

namespace concord {
namespace {

constexpr long kLargestStoredBoard = 99999;

std::string cannot_adopt(const std::string& path) {
  return "! Cannot adopt board numbers from " + path + ": ";
}

}  // namespace

bool may_adopt(report::Run& run, const config::Settings& settings) {
  if (settings.KEEPBOARDNUMBERS &&
      !AreaDatabase(run, report::database_dir(run.state())).table_exists().yes())
    return true;
  run.STDOUT("! --adopt needs KEEPBOARDNUMBERS and no area database yet");
  return false;
}

std::optional<std::vector<BoardArea>> areas_to_adopt(report::Run& run, const std::string& path) {
  platform::FileSystem& fs = run.fs();
  if (fs.exists(path).no()) {
    run.STDOUT("? No Concord area-configuration " + path + " to adopt board numbers from");
    return std::vector<BoardArea>();
  }
  run.STDOUT("+ Adopting board numbers from Concord area-configuration " + path);
  auto opened = fs.open_read(path);
  AreaScanner scanner;
  platform::FsError failure;
  bool failed = !opened;
  if (failed) failure = opened.error();
  std::array<std::uint8_t, 64 * 1024> block{};
  while (!failed) {
    const auto arrived = (*opened)->read(block);
    if (!arrived) {
      failure = arrived.error();
      failed = true;
    } else if (*arrived == 0) {
      break;
    } else {
      scanner.add(std::span(block).first(*arrived));
    }
  }
  if (failed) {
    run.STDOUT(cannot_adopt(path) + "it cannot be read");
    run.say_cause(failure);
    return std::nullopt;
  }
  if (!scanner.whole()) {
    run.STDOUT(cannot_adopt(path) + "it is not a whole number of " +
               std::to_string(mareas::kRecordSize) + "-byte records");
    return std::nullopt;
  }
  if (scanner.areas().empty()) {
    run.STDOUT(cannot_adopt(path) + "it holds no area");
    return std::nullopt;
  }
  return scanner.areas();
}

void adopt_boards(report::Run& run, AreaDatabase& database, const std::vector<BoardArea>& areas) {
  std::size_t adopted = 0;
  for (const BoardArea& area : areas) {
    // A board written as asterisks would read back as 0 and move on every later run.
    if (area.board > kLargestStoredBoard) break;
    database.append(tag_key(area.tag), static_cast<long>(area.board), false);
    ++adopted;
  }
  run.STDOUT("- Adopted " + std::to_string(adopted) + " board numbers");
}

}  // namespace concord

#include "concord/adoption.h"

#include <cstdint>

namespace concord {
namespace {

constexpr long kLargestStoredBoard = 99999;

std::string cannot_adopt(const std::string& path) {
  return "! Cannot adopt board numbers from " + path + ": ";
}

}  // namespace

bool may_adopt(run::Run& run, const config::Settings& settings) {
  if (settings.KEEPBOARDNUMBERS &&
      !AreaDatabase(run, run::database_dir(run.state())).table_exists().yes())
    return true;
  run.STDOUT("! --adopt needs KEEPBOARDNUMBERS and no area database yet");
  return false;
}

std::optional<std::vector<BoardArea>> areas_to_adopt(run::Run& run, const std::string& path,
                                                     const std::optional<OldAreas>& old) {
  if (!old) {
    run.STDOUT("? No Concord area-configuration " + path + " to adopt board numbers from");
    return std::vector<BoardArea>();
  }
  run.STDOUT("+ Adopting board numbers from Concord area-configuration " + path);
  if (old->failure) {
    run.STDOUT(cannot_adopt(path) + "it cannot be read");
    run.say_cause(*old->failure);
    return std::nullopt;
  }
  if (!old->scanned.whole()) {
    run.STDOUT(cannot_adopt(path) + "it is not a whole number of " +
               std::to_string(mareas::kRecordSize) + "-byte records");
    return std::nullopt;
  }
  if (old->scanned.areas().empty()) {
    run.STDOUT(cannot_adopt(path) + "it holds no area");
    return std::nullopt;
  }
  return old->scanned.areas();
}

void adopt_boards(run::Run& run, AreaDatabase& database, const std::vector<BoardArea>& areas) {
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

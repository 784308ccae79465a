/*
 * Fills a new area database with the board numbers of an existing MAREAS.DAT. may_begin_database
 * checks that the run may do so, areas_to_adopt turns what was read of the old file into a pointer
 * or a reported reason, and adopt_boards copies the areas over. kDone can come with a null
 * pointer, so a caller must test the pointer before adopting.
 */
#include "concord/adoption.h"

#include <cstdint>

#include "base/cp437.h"
#include "concord/board_plan.h"

namespace concord {
namespace {

std::string cannot_adopt(const std::string& shown) {
  return "! Cannot adopt board numbers from " + shown + ": ";
}

}  // namespace

bool may_begin_database(report::Messages& out, platform::FileSystem& fs,
                        const std::string& database_dir, const config::Settings& settings,
                        const std::string& option) {
  if (settings.KEEPBOARDNUMBERS && !area_table_exists(fs, database_dir).yes()) return true;
  out.STDOUT("! " + option + " needs KEEPBOARDNUMBERS and no area database yet");
  return false;
}

report::Result areas_to_adopt(report::Messages& out, const std::string& path,
                              const std::optional<OldAreas>& old, const AreaStore*& areas) {
  const std::string shown = base::shown_path(path);
  areas = nullptr;
  if (!old) {
    out.STDOUT("? No Concord area-configuration " + shown + " to adopt board numbers from");
    return report::Result::kDone;
  }
  out.STDOUT("+ Adopting board numbers from Concord area-configuration " + shown);
  if (old->failure) {
    out.STDOUT(cannot_adopt(shown) + "it cannot be read");
    out.say_cause(*old->failure);
    return report::Result::kFailed;
  }
  // Tested before emptiness: a file shorter than one record has no area either, but is reported as
  // incomplete.
  if (!old->areas.whole()) {
    out.STDOUT(cannot_adopt(shown) + "it is not a whole number of " +
               std::to_string(mareas::kRecordSize) + "-byte records");
    return report::Result::kFailed;
  }
  if (old->areas.empty()) {
    out.STDOUT(cannot_adopt(shown) + "it holds no area");
    return report::Result::kFailed;
  }
  // Points into `old`, which must outlive every use of it.
  areas = &old->areas;
  return report::Result::kDone;
}

void adopt_boards(report::Messages& out, AreaDatabase& database, const AreaStore& areas) {
  std::size_t adopted = 0;
  for (; adopted < areas.size(); ++adopted) {
    // A board written as asterisks would read back as 0 and move on every later run.
    const std::uint64_t board = areas.board(adopted);
    // Areas come in ascending board order, so all later boards are too large as well and the loop
    // can stop here.
    if (board > kLargestStoredBoard) break;
    database.append(tag_key(areas.tag(adopted)), static_cast<long>(board), false);
  }
  out.STDOUT("- Adopted " + std::to_string(adopted) + " board numbers");
}

}  // namespace concord

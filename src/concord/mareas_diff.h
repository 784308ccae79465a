#pragma once
// Two MAREAS.DAT files compared board by board, for a sysop who wants to see before the BBS
// starts whether a board number moved. Texts stay code page 437 as stored.
#include <string>
#include <vector>

#include "concord/mareas_reader.h"

namespace concord {

// One line per board whose record differs, in board order, in the manner of diff: "! " and the
// board number with what changed for a board in both files, "- " for a board only in the old
// file, "+ " for one only in the new file. Empty when both hold the same boards.
std::vector<std::string> board_differences(const std::vector<MareasRecord>& old_records,
                                           const std::vector<MareasRecord>& new_records);

}  // namespace concord

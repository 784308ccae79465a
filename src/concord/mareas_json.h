#pragma once
// MAREAS.DAT for scripts and web pages: the boards as JSON, texts in UTF-8.
#include <string>
#include <vector>

#include "concord/area_matching.h"
#include "concord/mareas_reader.h"

namespace concord {

// What a board holds, as scripts name it: "area" (active, not a directory: netmail boards
// too), "directory" (an active directory record that opens a directory), "parent" (one that
// opens the top level again) or "filler" (every inactive record).
std::string board_kind(const MareasRecord& record);

// The boards as one JSON array in board order, one object per line, ending in a newline:
// board (1-based), kind, tag, name, group, base ("jam" with path, "hudson" with hudson_board,
// or null), security (the three levels), active. Texts are converted from code page 437, their
// control bytes escaped.
std::string boards_json(const std::vector<MareasRecord>& records);

// Two files' areas matched by tag, as one JSON object of four arrays, one area per line, ending
// in a newline: "same" (tag, board), "moved" (tag, old_board, new_board), "new" and "gone" (tag,
// board), each in the order the match gives. Tags as in boards_json.
std::string comparison_json(const AreaMatch& match);

}  // namespace concord

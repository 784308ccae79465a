#include "concord/mareas_json.h"

#include <nlohmann/json.hpp>

#include "base/cp437.h"
#include "concord/area_matching.h"

namespace concord {
namespace {

// Keys in the order a reader of the output expects them, not sorted.
using Json = nlohmann::ordered_json;

constexpr std::uint32_t kJamBase = 1;

std::string utf8(const MareasText& text) { return base::cp437_text_to_utf8(text.text); }

Json board_object(std::size_t board_no, const MareasRecord& r) {
  Json out;
  out["board"] = board_no;
  out["kind"] = board_kind(r);
  out["tag"] = utf8(r.TAG);
  out["name"] = utf8(r.name);
  out["group"] = utf8(r.group);
  // An area with a path of its own is a JAM base; otherwise a Hudson board number says where
  // its messages are.
  if (r.BASEKIND == kJamBase) {
    out["base"] = "jam";
    out["path"] = utf8(r.BASEPATH);
  } else if (r.BOARD != 0) {
    out["base"] = "hudson";
    out["hudson_board"] = r.BOARD;
  } else {
    out["base"] = nullptr;
  }
  out["security"] = Json::array();
  for (const MareasSecurityBlock& block : r.blocks) out["security"].push_back(block.SECURITY);
  out["active"] = r.is_active();
  return out;
}

// A JSON array with each element on a line of its own, so the output is read by people and
// by line-oriented tools as well as by JSON parsers.
std::string array_lines(const std::vector<Json>& elements) {
  if (elements.empty()) return "[]";
  std::string out = "[\n";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    out += elements[i].dump();
    out += i + 1 < elements.size() ? ",\n" : "\n";
  }
  return out + "]";
}

}  // namespace

std::string board_kind(const MareasRecord& r) {
  if (is_area(r)) return "area";
  if (!r.is_active()) return "filler";
  return r.OPENSDIR != 0 ? "directory" : "parent";
}

std::string boards_json(const std::vector<MareasRecord>& records) {
  std::vector<Json> boards;
  boards.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i)
    boards.push_back(board_object(i + 1, records[i]));
  return array_lines(boards) + "\n";
}

std::string comparison_json(const AreaMatch& match) {
  const auto pairs = [](const std::vector<AreaMatch::Pair>& list, bool both_boards) {
    std::vector<Json> out;
    for (const AreaMatch::Pair& p : list) {
      Json area{{"tag", base::cp437_text_to_utf8(p.tag)}};
      if (both_boards) {
        area["old_board"] = p.old_board;
        area["new_board"] = p.new_board;
      } else {
        area["board"] = p.new_board;
      }
      out.push_back(std::move(area));
    }
    return out;
  };
  const auto areas = [](const std::vector<BoardArea>& list) {
    std::vector<Json> out;
    for (const BoardArea& a : list)
      out.push_back(Json{{"tag", base::cp437_text_to_utf8(a.tag)}, {"board", a.board}});
    return out;
  };
  return "{\n\"same\": " + array_lines(pairs(match.same, false)) +
         ",\n\"moved\": " + array_lines(pairs(match.moved, true)) +
         ",\n\"new\": " + array_lines(areas(match.added)) +
         ",\n\"gone\": " + array_lines(areas(match.gone)) + "\n}\n";
}

}  // namespace concord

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
  for (const SecurityBlock& block : r.blocks) out["security"].push_back(block.SECURITY);
  out["active"] = r.is_active();
  return out;
}

}  // namespace

std::string board_kind(const MareasRecord& r) {
  if (is_area(r)) return "area";
  if (!r.is_active()) return "filler";
  return r.OPENSDIR != 0 ? "directory" : "parent";
}

std::string boards_json(const std::vector<MareasRecord>& records) {
  if (records.empty()) return "[]\n";
  std::string out = "[\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    out += board_object(i + 1, records[i]).dump();
    out += i + 1 < records.size() ? ",\n" : "\n";
  }
  return out + "]\n";
}

}  // namespace concord

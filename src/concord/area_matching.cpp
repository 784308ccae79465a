#include "concord/area_matching.h"

#include <algorithm>

#include "base/little_endian.h"
#include "base/text.h"
#include "concord/occurrences.h"

namespace concord {
namespace {

namespace m = concord::mareas;

std::string_view without_trailing_fill(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  return text.substr(0, end);
}

bool is_area_flags(std::uint32_t flags) {
  return (flags & m::kFlagActive) != 0 && (flags & m::kFlagDirectory) == 0;
}

}  // namespace

std::string tag_key(std::string_view tag, LeadingBlanks leading) {
  std::string key;
  tag_key_in(key, tag, leading);
  return key;
}

std::string_view tag_key_in(std::string& buffer, std::string_view tag, LeadingBlanks leading) {
  const std::string_view kept = without_trailing_fill(tag);
  base::upper_into(buffer, leading == LeadingBlanks::kIgnored ? base::trim(kept) : kept);
  return buffer;
}

bool is_area(RecordBytes record) {
  return is_area_flags(
      static_cast<std::uint32_t>(base::le::get(record.subspan(m::kFlags.offset, m::kFlags.size))));
}

bool is_area(const MareasRecord& record) { return is_area_flags(record.flags); }

std::string area_tag(RecordBytes record) {
  const std::size_t length = std::min<std::size_t>(record[m::kTag.offset], m::kTag.size - 1);
  const auto* text = reinterpret_cast<const char*>(record.data() + m::kTag.offset + 1);
  return std::string(without_trailing_fill(std::string_view(text, length)));
}

std::string area_tag(const MareasRecord& record) {
  return std::string(without_trailing_fill(record.TAG.text));
}

void AreaScanner::add(std::span<const std::uint8_t> bytes) {
  if (!partial_.empty()) {
    const std::size_t missing = m::kRecordSize - partial_.size();
    const std::size_t taken = std::min(missing, bytes.size());
    partial_.insert(partial_.end(), bytes.begin(), bytes.begin() + static_cast<long>(taken));
    bytes = bytes.subspan(taken);
    if (partial_.size() < m::kRecordSize) return;
    take(RecordBytes(partial_.data(), m::kRecordSize));
    partial_.clear();
  }
  for (; bytes.size() >= m::kRecordSize; bytes = bytes.subspan(m::kRecordSize))
    take(bytes.first<m::kRecordSize>());
  partial_.assign(bytes.begin(), bytes.end());
}

void AreaScanner::take(RecordBytes record) {
  ++records_;
  if (is_area(record)) areas_.push_back({area_tag(record), records_});
}

std::vector<BoardArea> areas_of(std::span<const std::uint8_t> file) {
  AreaScanner scanner;
  scanner.add(file);
  return scanner.areas();
}

AreaMatch match_areas(const std::vector<BoardArea>& old_areas,
                      const std::vector<BoardArea>& new_areas) {
  Occurrences old_by_tag;  // in board order
  old_by_tag.reserve(old_areas.size());
  std::string key;
  for (std::size_t i = 0; i < old_areas.size(); ++i)
    old_by_tag.add(tag_key_in(key, old_areas[i].tag), i);

  AreaMatch match;
  std::vector<bool> old_matched(old_areas.size(), false);
  for (const BoardArea& area : new_areas) {
    const std::optional<std::size_t> old = old_by_tag.take(tag_key_in(key, area.tag));
    if (!old) {
      match.added.push_back(area);
      continue;
    }
    old_matched[*old] = true;
    const AreaMatch::Pair pair{area.tag, old_areas[*old].board, area.board};
    (pair.old_board == pair.new_board ? match.same : match.moved).push_back(pair);
  }
  for (std::size_t i = 0; i < old_areas.size(); ++i)
    if (!old_matched[i]) match.gone.push_back(old_areas[i]);
  return match;
}

std::string match_counts(const AreaMatch& match) {
  return std::to_string(match.same.size()) + " areas on the same board, " +
         std::to_string(match.moved.size()) + " moved, " + std::to_string(match.added.size()) +
         " new, " + std::to_string(match.gone.size()) + " gone";
}

std::string moved_text(const AreaMatch::Pair& moved) {
  return "Area " + moved.tag + " moved from board " + std::to_string(moved.old_board) +
         " to board " + std::to_string(moved.new_board);
}

}  // namespace concord

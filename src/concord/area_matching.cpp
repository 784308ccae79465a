/*
 * Reduces MAREAS.DAT records to tagged areas and pairs those of an old file with those of a new
 * one. File bytes pass through a RecordStream, which hands on whole records with their boards;
 * records that are no area are dropped and tags lose their padding. The old areas must all be in
 * an AreaStore before the first new area takes one by its key. Old areas left untaken at the end
 * are the ones gone.
 */
#include "concord/area_matching.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "base/little_endian.h"
#include "base/text.h"

namespace concord {
namespace {

namespace m = concord::mareas;

std::string_view without_trailing_fill(std::string_view text) {
  std::size_t end = text.size();
  // A stored tag is padded to its field, often to 60 bytes: eight at a time, blanks and zero
  // bytes being the only bytes with no bit but 0x20.
  for (std::uint64_t word; end >= 8; end -= 8) {
    // memcpy reads the word at any alignment, and the test does not depend on byte order. For 10
    // letters padded with blanks to 60, end steps down to 12, the next word holds text, and the
    // byte loop removes the last 2 blanks.
    std::memcpy(&word, text.data() + end - 8, 8);
    if ((word & 0xDFDFDFDFDFDFDFDF) != 0) break;
  }
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  return text.substr(0, end);
}

bool is_area_flags(std::uint32_t flags) {
  return (flags & m::kFlagActive) != 0 && (flags & m::kFlagDirectory) == 0;
}

// area_tag, in the record's own bytes.
std::string_view tag_in(RecordBytes record) {
  // The length byte comes from the file, so it is capped at the room behind it; a larger value
  // cannot carry the view into the next field.
  const std::size_t length = std::min<std::size_t>(record[m::kTag.offset], m::kTag.size - 1);
  const auto* text = reinterpret_cast<const char*>(record.data() + m::kTag.offset + 1);
  return without_trailing_fill(std::string_view(text, length));
}

std::string counts(std::size_t same, std::size_t moved, std::size_t added, std::size_t gone) {
  return std::to_string(same) + " areas on the same board, " + std::to_string(moved) + " moved, " +
         std::to_string(added) + " new, " + std::to_string(gone) + " gone";
}

}  // namespace

std::string tag_key(std::string_view tag, LeadingBlanks leading) {
  std::string key;
  // The view may lie in the local buffer, so it is copied before that goes away.
  return std::string(tag_key_in(key, tag, leading));
}

std::string_view tag_key_in(std::string& buffer, std::string_view tag, LeadingBlanks leading) {
  std::string_view kept = without_trailing_fill(tag);
  if (leading == LeadingBlanks::kIgnored) kept = base::trim(kept);
  // Nearly every tag is stored in upper case already: it is its own key.
  if (!base::has_ascii_lower(kept)) return kept;
  base::upper_into(buffer, kept);
  return buffer;
}

bool is_area(RecordBytes record) {
  return is_area_flags(
      static_cast<std::uint32_t>(base::le::get(record.subspan(m::kFlags.offset, m::kFlags.size))));
}

bool is_area(const MareasRecord& record) { return is_area_flags(record.flags); }

std::string area_tag(RecordBytes record) { return std::string(tag_in(record)); }

std::string area_tag(const MareasRecord& record) {
  return std::string(without_trailing_fill(record.TAG.text));
}

std::vector<BoardArea> areas_of(std::span<const std::uint8_t> file) {
  std::vector<BoardArea> areas;
  RecordStream records;
  records.add(file, [&](RecordBytes record, std::uint64_t board) {
    if (is_area(record)) areas.push_back({area_tag(record), board});
  });
  return areas;
}

void AreaStore::scan(std::span<const std::uint8_t> bytes) {
  records_.add(bytes, [this](RecordBytes record, std::uint64_t board) {
    if (is_area(record)) add(tag_in(record), board);
  });
}

void AreaStore::add(std::string_view tag, std::uint64_t board) {
  // taken_ is made for the number of areas at the first take, so an area added later would lie
  // outside it.
  if (taken_) throw std::logic_error("an area added to a store after a take");
  tags_ += tag;
  ends_.push_back(static_cast<std::uint32_t>(tags_.size()));
  boards_.push_back(static_cast<std::uint32_t>(board));
}

std::string_view AreaStore::tag(std::size_t area) const {
  // Tags ABC and DE give ends 3 and 5, so area 1 begins at 3 and is 2 bytes long.
  const std::uint32_t begin = area == 0 ? 0 : ends_[area - 1];
  return std::string_view(tags_).substr(begin, ends_[area] - begin);
}

void AreaStore::compact() {
  tags_.shrink_to_fit();
  ends_.shrink_to_fit();
  boards_.shrink_to_fit();
}

std::optional<std::size_t> AreaStore::take(std::string_view asked) {
  // Stored tags become keys through the same function as the asked one, so letter case and padding
  // cannot keep a pair apart.
  if (!taken_)
    taken_.emplace(
        size(), [this](std::size_t area, std::string& key) { return tag_key_in(key, tag(area)); });
  return taken_->take(tag_key_in(key_, asked));
}

std::vector<BoardArea> AreaStore::untaken() const {
  std::vector<BoardArea> areas;
  for (std::size_t area = 0; area < size(); ++area)
    if (!taken_ || !taken_->taken(area)) areas.push_back({std::string(tag(area)), board(area)});
  return areas;
}

AreaMatch match_areas(const std::vector<BoardArea>& old_areas,
                      const std::vector<BoardArea>& new_areas) {
  AreaStore old;
  for (const BoardArea& area : old_areas) old.add(area.tag, area.board);
  AreaMatch match;
  for (const BoardArea& area : new_areas) {
    // With X on old boards 3 and 7 and on new boards 3 and 5, the first X takes 3 and is the same,
    // the second takes 7 and has moved from 7 to 5.
    const std::optional<std::size_t> taken = old.take(area.tag);
    if (!taken) {
      match.added.push_back(area);
      continue;
    }
    const AreaMatch::Pair pair{area.tag, old.board(*taken), area.board};
    (pair.old_board == pair.new_board ? match.same : match.moved).push_back(pair);
  }
  match.gone = old.untaken();
  return match;
}

void AreaMatcher::add(std::span<const std::uint8_t> bytes) {
  records_.add(bytes, [this](RecordBytes record, std::uint64_t board) {
    if (!is_area(record)) return;
    // A view into the record's bytes, good only during this call, so the lists below store copies.
    const std::string_view tag = tag_in(record);
    const std::optional<std::size_t> taken = old_.take(tag);
    if (!taken)
      changes_.added.push_back({std::string(tag), board});
    else if (old_.board(*taken) == board)
      ++changes_.same;
    else
      changes_.moved.push_back({std::string(tag), old_.board(*taken), board});
  });
}

// To be called once: the collected changes are moved out, not copied.
AreaChanges AreaMatcher::finish() {
  changes_.gone = old_.untaken();
  return std::move(changes_);
}

std::string match_counts(const AreaMatch& match) {
  return counts(match.same.size(), match.moved.size(), match.added.size(), match.gone.size());
}

std::string match_counts(const AreaChanges& changes) {
  return counts(changes.same, changes.moved.size(), changes.added.size(), changes.gone.size());
}

std::string moved_text(const AreaMatch::Pair& moved) {
  return "Area " + moved.tag + " moved from board " + std::to_string(moved.old_board) +
         " to board " + std::to_string(moved.new_board);
}

}  // namespace concord

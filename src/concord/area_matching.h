#pragma once
// Which areas of one MAREAS.DAT are which of another's, for the comparison every run makes with
// the file it replaces and for list_mareas OLD NEW. An area is a record that is active and no
// directory: netmail boards are areas, fillers, directory and parent records are not. Areas are
// known by their tag; texts stay code page 437 as stored.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "concord/mareas_layout.h"
#include "concord/mareas_reader.h"

namespace concord {

using RecordBytes = std::span<const std::uint8_t, mareas::kRecordSize>;

// Whether leading blanks count in a tag_key. They count where two MAREAS.DAT records meet and
// in what the area database stores; the board plan matches a stored row against the area
// entries trimmed on both sides, so a tag with leading blanks finds its row again instead of
// gaining a new record on every run.
enum class LeadingBlanks { kCount, kIgnored };

// A tag as areas are matched by it, in MAREAS.DAT and in the area database alike: upper case,
// without trailing blanks and zero bytes (other xBase programs pad with zero bytes, and a tag
// corrected by hand may be in lower case).
std::string tag_key(std::string_view tag, LeadingBlanks leading = LeadingBlanks::kCount);
// The same in `buffer` (its capacity kept for the next key), valid until `buffer` changes.
std::string_view tag_key_in(std::string& buffer, std::string_view tag,
                            LeadingBlanks leading = LeadingBlanks::kCount);

// Active (flag 0x001) and no directory (flag 0x200 clear).
bool is_area(RecordBytes record);
bool is_area(const MareasRecord& record);
// The record's tag (the length-prefixed text at offset 344) as the record holds it, without
// trailing blanks and zero bytes.
std::string area_tag(RecordBytes record);
std::string area_tag(const MareasRecord& record);

// An area of a file, on its board (the record's 1-based position).
struct BoardArea {
  std::string tag;  // area_tag
  std::uint64_t board = 0;
  bool operator==(const BoardArea&) const = default;
};

// The areas of a MAREAS.DAT whose bytes arrive in pieces of any size, in board order.
class AreaScanner {
 public:
  void add(std::span<const std::uint8_t> bytes);
  const std::vector<BoardArea>& areas() const { return areas_; }
  std::uint64_t records() const { return records_; }  // whole records so far
  bool whole() const { return partial_.empty(); }     // no bytes after the last whole record

 private:
  void take(RecordBytes record);

  std::vector<BoardArea> areas_;
  std::vector<std::uint8_t> partial_;  // the start of a record still to come
  std::uint64_t records_ = 0;
};

// The areas of a whole file, in board order; bytes after the last whole record are ignored.
std::vector<BoardArea> areas_of(std::span<const std::uint8_t> file);

struct AreaMatch {
  struct Pair {
    std::string tag;  // as the new file holds it
    std::uint64_t old_board = 0;
    std::uint64_t new_board = 0;
    bool operator==(const Pair&) const = default;
  };
  std::vector<Pair> same;        // on the same board, in new board order
  std::vector<Pair> moved;       // on another board, in new board order
  std::vector<BoardArea> added;  // new: only in the new file, in its board order
  std::vector<BoardArea> gone;   // only in the old file, in its board order
};

// Both lists in board order, as areas_of gives them. Areas are matched by tag_key; when a tag
// occurs several times, its first occurrence in the old file is matched with its first in the new
// one, the second with the second, and so on.
AreaMatch match_areas(const std::vector<BoardArea>& old_areas,
                      const std::vector<BoardArea>& new_areas);

// "K areas on the same board, M moved, N new, G gone".
std::string match_counts(const AreaMatch& match);
// "Area TAG moved from board X to board Y".
std::string moved_text(const AreaMatch::Pair& moved);

}  // namespace concord

#pragma once
// Which areas of one MAREAS.DAT are which of another's, for the comparison every run makes with
// the file it replaces and for list_mareas OLD NEW. An area is a record that is active and no
// directory: netmail boards are areas, fillers, directory and parent records are not. Areas are
// known by their tag; texts stay code page 437 as stored.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "concord/keyed_positions.h"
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
// The same in place: a view into `tag` where the key is a part of it, else into `buffer` (its
// capacity kept for the next key); valid while both are as they were.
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

// The whole records of a MAREAS.DAT whose bytes arrive in pieces of any size.
class RecordStream {
 public:
  // Hands each record that `bytes` completes to `take(record, board)`, in board order.
  template <typename Take>
  void add(std::span<const std::uint8_t> bytes, Take&& take);
  std::uint64_t records() const { return records_; }  // whole records so far
  bool whole() const { return partial_.empty(); }     // no bytes after the last whole record

 private:
  std::vector<std::uint8_t> partial_;  // the start of a record still to come
  std::uint64_t records_ = 0;
};

// The areas of a whole file, in board order; bytes after the last whole record are ignored.
std::vector<BoardArea> areas_of(std::span<const std::uint8_t> file);

// The areas of one file in board order, each to be taken once by a tag of the other file: the
// matching rule of every comparison of two MAREAS.DAT. Areas meet by tag_key (leading blanks
// counting); when a tag occurs several times, its first occurrence here goes to the first tag
// that asks for it, the second to the second, and so on.
//
// Held compactly, since the run keeps the old file's areas all through its pass: the tags one
// after another in one string, a 32-bit end and board each (4 G records would be 1.7 TB), and
// KeyedPositions over them.
class AreaStore {
 public:
  // The bytes of the file, in pieces of any size.
  void scan(std::span<const std::uint8_t> bytes);
  std::uint64_t records() const { return records_.records(); }  // whole records so far
  bool whole() const { return records_.whole(); }  // no bytes after the last whole record

  // One more area, on a board after the last one's; all are added before the first take.
  void add(std::string_view tag, std::uint64_t board);
  std::size_t size() const { return boards_.size(); }
  bool empty() const { return boards_.empty(); }
  std::string_view tag(std::size_t area) const;
  std::uint64_t board(std::size_t area) const { return boards_[area]; }
  // Gives back the room kept for more areas, once the last one is added.
  void compact();

  // The area that the tag `asked` meets, now taken: none when every area of its key is.
  std::optional<std::size_t> take(std::string_view asked);
  // The areas no tag took, in board order.
  std::vector<BoardArea> untaken() const;

 private:
  RecordStream records_;
  std::string tags_;                 // every tag, one after another
  std::vector<std::uint32_t> ends_;  // an area's tag ends where the next one's begins
  std::vector<std::uint32_t> boards_;
  std::optional<KeyedPositions> taken_;  // made at the first take
  std::string key_;                      // the key asked for, kept for its capacity
};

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

// Both lists in board order, as areas_of gives them, matched as AreaStore matches.
AreaMatch match_areas(const std::vector<BoardArea>& old_areas,
                      const std::vector<BoardArea>& new_areas);

// The same match when the areas on the same board are only counted: the run's comparison, where
// nearly every area stays.
struct AreaChanges {
  std::size_t same = 0;
  std::vector<AreaMatch::Pair> moved;  // in new board order
  std::vector<BoardArea> added;        // in new board order
  std::vector<BoardArea> gone;         // in old board order
};

// Matches a file's areas with `old`'s as its records go out, one by one: no list of the new
// file's areas is held. `old` is the matcher's to take from and must outlive it.
class AreaMatcher {
 public:
  explicit AreaMatcher(AreaStore& old) : old_(old) {}
  // The bytes of the new file, in pieces of any size.
  void add(std::span<const std::uint8_t> bytes);
  // After the last record: the changes, with the old areas that none of the new ones took.
  AreaChanges finish();

 private:
  AreaStore& old_;
  RecordStream records_;
  AreaChanges changes_;
};

// "K areas on the same board, M moved, N new, G gone".
std::string match_counts(const AreaMatch& match);
std::string match_counts(const AreaChanges& changes);
// "Area TAG moved from board X to board Y".
std::string moved_text(const AreaMatch::Pair& moved);

template <typename Take>
void RecordStream::add(std::span<const std::uint8_t> bytes, Take&& take) {
  constexpr std::size_t kSize = mareas::kRecordSize;
  if (!partial_.empty()) {
    const std::size_t taken = std::min(kSize - partial_.size(), bytes.size());
    partial_.insert(partial_.end(), bytes.begin(), bytes.begin() + static_cast<long>(taken));
    bytes = bytes.subspan(taken);
    if (partial_.size() < kSize) return;
    take(RecordBytes(partial_.data(), kSize), ++records_);
    partial_.clear();
  }
  for (; bytes.size() >= kSize; bytes = bytes.subspan(kSize))
    take(bytes.first<kSize>(), ++records_);
  partial_.assign(bytes.begin(), bytes.end());
}

}  // namespace concord

#pragma once
// The layouts of an FMAIL.AR area record, one row per FMail version: which record sizes the row
// matches and where it keeps each field. The record size alone tells the layouts apart; a new
// layout is one more row.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fmail {

// Field widths, the same in every layout.
inline constexpr std::size_t kTagSize = 51;
inline constexpr std::size_t kCommentSize = 51;
inline constexpr std::size_t kPathSize = 61;
inline constexpr std::size_t kOriginSize = 59;
inline constexpr std::size_t kQwkNameSize = 13;
// A security block: the level (2 bytes), then the first and the second flag set (4 bytes each).
inline constexpr std::size_t kSecuritySize = 10;

struct AreaLayout {
  std::string_view name;  // as the header's layout line names it
  // The record sizes it matches: fixed_size + link_size * n bytes, n export links from
  // min_links to max_links. A layout without links has the one size fixed_size.
  std::uint64_t fixed_size;
  std::uint64_t link_size;
  std::uint64_t min_links;
  std::uint64_t max_links;
  // The flag-word bit of an area that is active in FMail; 0: the layout has none, and every
  // area is active.
  std::uint32_t active_flag;
  // The flag-word bit of an area that FMail exports to the BBS; 0: the layout has none, and
  // every area is exported.
  std::uint32_t export_to_bbs_flag;
  // Offsets from the start of the record.
  std::size_t tag;
  std::size_t comment;
  std::size_t flag_word;  // 2 bytes
  std::size_t base_kind;  // 1 byte
  std::size_t path;
  std::size_t board;  // 2 bytes
  std::size_t origin;
  std::size_t aka_index;   // 2 bytes
  std::size_t group_mask;  // 4 bytes
  std::size_t value_c;     // 2 bytes each
  std::size_t value_a;
  std::size_t value_b;
  std::size_t security[3];
  std::size_t option_byte;  // 1 byte
  std::size_t copied_byte;  // 1 byte
  std::size_t qwk_name;
  std::size_t block_byte;   // 2 bytes
  std::size_t option_word;  // 2 bytes
  std::size_t mapped_byte;  // 1 byte
};

inline constexpr AreaLayout kAreaLayouts[] = {
    // FMail 1.2x: an export block at 247 to 758 before the security blocks.
    {.name = "FMail 1.2x",
     .fixed_size = 1024,
     .link_size = 0,
     .min_links = 0,
     .max_links = 0,
     .active_flag = 0,
     .export_to_bbs_flag = 0,
     .tag = 4,
     .comment = 55,
     .flag_word = 106,
     .base_kind = 110,
     .path = 111,
     .board = 172,
     .origin = 174,
     .aka_index = 233,
     .group_mask = 235,
     .value_c = 241,
     .value_a = 243,
     .value_b = 245,
     .security = {759, 769, 779},
     .option_byte = 799,
     .copied_byte = 809,
     .qwk_name = 810,
     .block_byte = 823,
     .option_word = 825,
     .mapped_byte = 827},
    // FMail 1.4x to 2.x: 512 bytes of fields, then the export links of 10 bytes each.
    {.name = "FMail 1.4x-2.x",
     .fixed_size = 512,
     .link_size = 10,
     .min_links = 64,
     .max_links = 256,
     .active_flag = 1,
     .export_to_bbs_flag = 4096,
     .tag = 4,
     .comment = 55,
     .flag_word = 106,
     .base_kind = 110,
     .path = 111,
     .board = 172,
     .origin = 174,
     .aka_index = 233,
     .group_mask = 235,
     .value_c = 241,
     .value_a = 243,
     .value_b = 245,
     .security = {247, 257, 267},
     .option_byte = 287,
     .copied_byte = 297,
     .qwk_name = 298,
     .block_byte = 311,
     .option_word = 313,
     .mapped_byte = 315},
};

// Where one field of a row lies, and how wide it is.
struct FieldSpan {
  const char* name;
  std::size_t offset;
  std::size_t size;
};

// Every field the decoder reads from a record of the row.
constexpr std::array<FieldSpan, 21> fields_of(const AreaLayout& l) {
  return {{{"tag", l.tag, kTagSize},
           {"comment", l.comment, kCommentSize},
           {"flag word", l.flag_word, 2},
           {"base kind", l.base_kind, 1},
           {"path", l.path, kPathSize},
           {"board", l.board, 2},
           {"origin", l.origin, kOriginSize},
           {"aka index", l.aka_index, 2},
           {"group mask", l.group_mask, 4},
           {"value c", l.value_c, 2},
           {"value a", l.value_a, 2},
           {"value b", l.value_b, 2},
           {"security 1", l.security[0], kSecuritySize},
           {"security 2", l.security[1], kSecuritySize},
           {"security 3", l.security[2], kSecuritySize},
           {"option byte", l.option_byte, 1},
           {"copied byte", l.copied_byte, 1},
           {"qwk name", l.qwk_name, kQwkNameSize},
           {"block byte", l.block_byte, 2},
           {"option word", l.option_word, 2},
           {"mapped byte", l.mapped_byte, 1}}};
}

// The end of the last field the decoder reads.
constexpr std::size_t fields_end(const AreaLayout& l) {
  std::size_t end = 0;
  for (const FieldSpan& f : fields_of(l)) end = f.offset + f.size > end ? f.offset + f.size : end;
  return end;
}

// Every record a layout matches holds all the fields the decoder reads from it.
constexpr bool fields_fit() {
  for (const AreaLayout& l : kAreaLayouts) {
    if (fields_end(l) > l.fixed_size) return false;
  }
  return true;
}
static_assert(fields_fit());

// A layout and the number of export links of a record size it matches.
struct LayoutMatch {
  const AreaLayout* row;
  std::uint64_t export_links;
};

// The number of export links of a record of `record_size` bytes in the row; nullopt when the row
// has no records of that size.
std::optional<std::uint64_t> matching_links(const AreaLayout& row, std::uint64_t record_size);

// The row that matches `record_size`, or nullopt when no FMail writes records of that size.
std::optional<LayoutMatch> layout_for(std::uint64_t record_size);

}  // namespace fmail

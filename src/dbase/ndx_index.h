#pragma once
// The single index file of a dBASE III table on a numeric key (the layout xBase tools call
// .NDX): a B+-tree of 512-byte pages after a 512-byte header page. Keys are IEEE-754 doubles;
// leaves hold (record number, key), branches hold child pages and the highest key below each.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dbase {

namespace ndx {
inline constexpr std::size_t kPageSize = 512;

// Header page.
inline constexpr std::size_t kRootOffset = 0;          // u32 page number
inline constexpr std::size_t kPageCountOffset = 4;     // u32, header page included
inline constexpr std::size_t kTypeLetterOffset = 9;    // 'F': newer readers take the key as double
inline constexpr std::size_t kKeyLengthOffset = 12;    // u16
inline constexpr std::size_t kKeysPerPageOffset = 14;  // u16
inline constexpr std::size_t kKeyTypeOffset = 16;      // u16, 1 = numeric
inline constexpr std::size_t kEntryLengthOffset = 18;  // u16
inline constexpr std::size_t kUniqueOffset = 23;       // u8, 0 = duplicates kept
inline constexpr std::size_t kExpressionOffset = 24;   // text, 00-terminated, to the page end
inline constexpr std::size_t kExpressionSize = kPageSize - kExpressionOffset;

inline constexpr std::uint16_t kKeyLength = 8;
inline constexpr std::uint16_t kEntryLength = 16;  // key length + 8, in multiples of 4
inline constexpr std::uint16_t kKeysPerPage = (kPageSize - 8) / kEntryLength;
inline constexpr std::uint16_t kNumericKey = 1;
static_assert(kKeysPerPage == 31);

// Tree pages: a u16 key count, two bytes of 0, then the entries.
inline constexpr std::size_t kKeyCountOffset = 0;
inline constexpr std::size_t kEntriesOffset = 4;
// Within an entry.
inline constexpr std::size_t kChildOffset = 0;     // u32, 0 in a leaf
inline constexpr std::size_t kRecordNoOffset = 4;  // u32, 0 in a branch
inline constexpr std::size_t kKeyOffset = 8;       // double, little-endian
static_assert(kKeyOffset + kKeyLength == kEntryLength);
// A branch's last child is a lone pointer where entry `n` would start: 32 children at most.
static_assert(kEntriesOffset + kKeysPerPage * kEntryLength + 4 <= kPageSize);
inline constexpr std::size_t kChildrenPerBranch = kKeysPerPage + 1;
}  // namespace ndx

struct NdxEntry {
  double key = 0;
  std::uint32_t record_no = 0;  // 1-based
  bool operator==(const NdxEntry&) const = default;
};

// The whole index file for `entries`, given in index order (ascending key, equal keys by
// ascending record number). Built bottom-up: leaves first, then each level of branches, the
// pages of a level filled evenly (sizes differ by at most one), the root last.
std::vector<std::uint8_t> build_ndx(std::span<const NdxEntry> entries, std::string_view expression);

struct NdxContents {
  std::string expression;
  std::vector<NdxEntry> entries;  // in the order of the tree's leaves
  std::string fault;              // why the file cannot be used; empty when it can
  bool usable() const { return fault.empty(); }
};

// Reads and checks an index file as far as it can be checked without its table: size and page
// count, the header values, every page pointer within the file and visited once, key counts
// within capacity, entries in index order, branch keys between the keys of their children.
// Damage of any kind is a fault, never an exception.
NdxContents read_ndx(std::span<const std::uint8_t> file);
// The same, each leaf entry handed to `each` in the order of the leaves instead of kept: a table's
// check of its index holds no second list of it. Entries handed on before a fault is found are
// not taken back; `entries` stays empty.
NdxContents read_ndx(std::span<const std::uint8_t> file,
                     const std::function<void(const NdxEntry&)>& each);

}  // namespace dbase

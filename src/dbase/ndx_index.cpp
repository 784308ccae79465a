/*
 * Turns a sorted list of keys and record numbers into the bytes of a paged tree index, and reads
 * such bytes back while checking them. Building works bottom up: leaves first, then levels of
 * branches until one page is left, whose number goes into the header. Reading checks the header,
 * then a Walker descends from the root and passes each leaf entry to a callback in key order.
 * Damage found in the file is reported as text in the result's fault, while arguments that cannot
 * be built throw base::Error.
 */
#include "dbase/ndx_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "base/error.h"
#include "base/little_endian.h"

namespace dbase {

namespace le = base::le;

namespace {

using namespace ndx;

static_assert(std::numeric_limits<double>::is_iec559, "keys are stored as IEEE-754 doubles");

// Page number and highest key below it, for the level above.
struct Built {
  // The high key becomes the separator stored beside this page's number in its parent, so upper
  // levels are built without reading lower pages again.
  std::uint32_t page;
  double high_key;
};

// The span points into the file buffer, so the buffer must not be resized while a page is in use;
// build_ndx allocates it at full size up front.
std::span<std::uint8_t> page_of(std::vector<std::uint8_t>& file, std::uint32_t page) {
  return std::span(file).subspan(page * kPageSize, kPageSize);
}

void put_entry(std::span<std::uint8_t> page, std::size_t i, std::uint32_t child,
               std::uint32_t record_no, double key) {
  const std::size_t at = kEntriesOffset + i * kEntryLength;
  le::put_u32(page, at + kChildOffset, child);
  le::put_u32(page, at + kRecordNoOffset, record_no);
  // Going through the bit pattern and a little-endian write gives the same file bytes on a host of
  // either byte order.
  le::put_u64(page, at + kKeyOffset, std::bit_cast<std::uint64_t>(key));
}

// Sizes of `count` items spread over `groups` groups, the first ones one larger.
std::size_t share(std::size_t count, std::size_t groups, std::size_t group) {
  // Spreading avoids a nearly empty last page: 10 items over 3 groups give 4, 3 and 3, where
  // filling up groups of 4 would leave 4, 4 and 2. The group count must not be zero.
  return count / groups + (group < count % groups ? 1 : 0);
}

// Rounds up: 10 by 4 gives 13 / 4 = 3. Zero items give 0.
std::size_t ceil_div(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

// Holds references to the result and the callback and a view of the file, so all three must
// outlive it. One instance serves one walk, since visited pages and the last entry carry over from
// page to page.
class Walker {
 public:
  Walker(std::span<const std::uint8_t> file, std::uint32_t page_count, NdxContents& out,
         const std::function<void(const NdxEntry&)>& each)
      : file_(file), visited_(page_count, false), out_(out), each_(each) {}

  // The keys below a page, lowest and highest, when it holds any.
  struct Keys {
    // Stays false below an empty leaf, and the parent then skips its key comparisons instead of
    // testing against the zeros here.
    bool any = false;
    double low = 0;
    double high = 0;
  };

  // Hands on the entries below `page`; false (with the fault set) when damaged.
  bool visit(std::uint32_t page, int depth, Keys& keys) {
    // 31-way pages reach 2^32 records in 8 levels; deeper means a loop or garbage.
    if (depth > 12) return fail("the tree is deeper than any index can be");
    if (page == 0 || page >= visited_.size())
      return fail("a page pointer (" + std::to_string(page) + ") lies outside the file");
    if (visited_[page]) return fail("page " + std::to_string(page) + " is reached twice");
    // Marked before descending, so that a pointer back to an ancestor is caught as well as a page
    // shared by two parents.
    visited_[page] = true;
    const auto p = file_.subspan(page * kPageSize, kPageSize);
    const std::uint16_t n = le::get_u16(p, kKeyCountOffset);
    if (n > kKeysPerPage)
      return fail("page " + std::to_string(page) + " counts " + std::to_string(n) + " keys");
    // The first child pointer decides the kind of page, because a branch with no keys still has
    // one child. An empty leaf is all zeros there and counts as a leaf.
    const bool branch = le::get_u32(p, kEntriesOffset + kChildOffset) != 0;
    return branch ? visit_branch(page, p, n, depth, keys) : visit_leaf(page, p, n, keys);
  }

 private:
  bool visit_leaf(std::uint32_t page, std::span<const std::uint8_t> p, std::uint16_t n,
                  Keys& keys) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = kEntriesOffset + i * kEntryLength;
      const NdxEntry e{key_at(p, at), le::get_u32(p, at + kRecordNoOffset)};
      // For the first entry this was settled in visit(); the test catches pointers in later
      // entries.
      if (le::get_u32(p, at + kChildOffset) != 0)
        return fail("leaf page " + std::to_string(page) + " holds a child pointer");
      if (e.record_no == 0 || std::isnan(e.key))
        return fail("leaf page " + std::to_string(page) + " holds an invalid entry");
      // The last entry is kept across pages, so order is checked over the whole tree. The order is
      // strict: key 5 with record 3 may be followed by key 5 with record 7, but not by record 3
      // again.
      if (last_ && !in_order(*last_, e))
        return fail("keys are out of order on page " + std::to_string(page));
      last_ = e;
      if (!keys.any) keys.low = e.key;
      keys.any = true;
      keys.high = e.key;
      // Entries go out before the rest of the tree is checked, so a receiver must discard them if
      // the walk fails later.
      each_(e);
    }
    return true;
  }

  bool visit_branch(std::uint32_t page, std::span<const std::uint8_t> p, std::uint16_t n, int depth,
                    Keys& keys) {
    // A branch with n keys has n + 1 children; the last slot uses only its child pointer.
    for (std::size_t i = 0; i <= n; ++i) {
      const std::size_t at = kEntriesOffset + i * kEntryLength;
      Keys child;
      if (!visit(le::get_u32(p, at + kChildOffset), depth + 1, child)) return false;
      // The key before a child is at most its lowest key; the key after it at least its highest.
      if (i > 0 && child.any && child.low < key_at(p, at - kEntryLength))
        return fail("branch page " + std::to_string(page) + " has a key above its next child");
      if (i < n && child.any && child.high > key_at(p, at))
        return fail("branch page " + std::to_string(page) + " has a key below its child");
      if (child.any) {
        if (!keys.any) keys.low = child.low;
        keys.any = true;
        keys.high = child.high;
      }
    }
    return true;
  }

  static double key_at(std::span<const std::uint8_t> p, std::size_t entry_at) {
    return std::bit_cast<double>(le::get_u64(p, entry_at + kKeyOffset));
  }
  static bool in_order(const NdxEntry& a, const NdxEntry& b) {
    return a.key < b.key || (a.key == b.key && a.record_no < b.record_no);
  }
  // Returning false lets each check leave in one statement, and the callers pass it straight up,
  // so the first fault found is the one reported.
  bool fail(std::string fault) {
    out_.fault = std::move(fault);
    return false;
  }

  std::span<const std::uint8_t> file_;
  std::vector<bool> visited_;
  NdxContents& out_;
  const std::function<void(const NdxEntry&)>& each_;
  std::optional<NdxEntry> last_;  // the entry handed on last
};

}  // namespace

// Entries must already ascend by key, then by record number, with no NaN and no record number 0.
// This is not checked here, but read_ndx() rejects a file that breaks it.
std::vector<std::uint8_t> build_ndx(std::span<const NdxEntry> entries,
                                    std::string_view expression) {
  // One byte must stay free for the terminating zero, which the zero-filled buffer supplies and
  // read_ndx() requires.
  if (expression.size() >= kExpressionSize)
    throw base::Error("index expression too long", base::GenCode::kArgument, "build index");
  // Page numbers: header 0, the leaves from 1, each level of branches after the one below.
  const std::size_t leaves = std::max<std::size_t>(1, ceil_div(entries.size(), kKeysPerPage));
  std::size_t pages = 1 + leaves;
  // This must count the same levels as the building loop below, or pages would be missing or left
  // over. Three leaves under one branch make 1 + 3 + 1 = 5 pages.
  for (std::size_t m = leaves; m > 1; m = ceil_div(m, kChildrenPerBranch))
    pages += ceil_div(m, kChildrenPerBranch);
  // Keeps every byte offset in the file within 32 bits, along with the page numbers.
  if (pages > std::numeric_limits<std::uint32_t>::max() / kPageSize)
    throw base::Error("index too large", base::GenCode::kArgument, "build index");
  std::vector<std::uint8_t> file(pages * kPageSize, 0);

  std::vector<Built> level;
  std::uint32_t next_page = 1;
  std::size_t taken = 0;
  for (std::size_t leaf = 0; leaf < leaves; ++leaf) {
    const std::size_t n = share(entries.size(), leaves, leaf);
    auto page = page_of(file, next_page);
    le::put_u16(page, kKeyCountOffset, static_cast<std::uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i)
      put_entry(page, i, 0, entries[taken + i].record_no, entries[taken + i].key);
    taken += n;
    level.push_back({next_page++, n > 0 ? entries[taken - 1].key : 0.0});
  }
  while (level.size() > 1) {
    const std::size_t branches = ceil_div(level.size(), kChildrenPerBranch);
    std::vector<Built> above;
    std::size_t child = 0;
    for (std::size_t b = 0; b < branches; ++b) {
      const std::size_t children = share(level.size(), branches, b);
      auto page = page_of(file, next_page);
      // The last child gets no key of its own; its high key moves up to the parent level instead.
      le::put_u16(page, kKeyCountOffset, static_cast<std::uint16_t>(children - 1));
      for (std::size_t i = 0; i + 1 < children; ++i)
        put_entry(page, i, level[child + i].page, 0, level[child + i].high_key);
      const Built& last = level[child + children - 1];
      le::put_u32(page, kEntriesOffset + (children - 1) * kEntryLength + kChildOffset, last.page);
      child += children;
      above.push_back({next_page++, last.high_key});
    }
    level = std::move(above);
  }

  // Filled in last, because the root's page number is known only once a single page remains.
  auto header = page_of(file, 0);
  le::put_u32(header, kRootOffset, level.front().page);
  le::put_u32(header, kPageCountOffset, static_cast<std::uint32_t>(pages));
  header[kTypeLetterOffset] = 'F';
  le::put_u16(header, kKeyLengthOffset, kKeyLength);
  le::put_u16(header, kKeysPerPageOffset, kKeysPerPage);
  le::put_u16(header, kKeyTypeOffset, kNumericKey);
  le::put_u16(header, kEntryLengthOffset, kEntryLength);
  header[kUniqueOffset] = 0;
  std::memcpy(header.data() + kExpressionOffset, expression.data(), expression.size());
  return file;
}

NdxContents read_ndx(std::span<const std::uint8_t> file) {
  std::vector<NdxEntry> entries;
  NdxContents out = read_ndx(file, [&](const NdxEntry& e) { entries.push_back(e); });
  // Entries are gathered aside and handed over only after the whole walk succeeds, so a damaged
  // file yields none.
  if (out.usable()) out.entries = std::move(entries);
  return out;
}

NdxContents read_ndx(std::span<const std::uint8_t> file,
                     const std::function<void(const NdxEntry&)>& each) {
  NdxContents out;
  auto fail = [&](std::string fault) {
    out.fault = std::move(fault);
    out.entries.clear();
    return out;
  };
  // The smallest index is a header and one leaf.
  if (file.size() < 2 * kPageSize || file.size() % kPageSize != 0)
    return fail("size " + std::to_string(file.size()) + " is not a whole number of pages");
  const std::uint32_t pages = le::get_u32(file, kPageCountOffset);
  // With the count tied to the real size, a page number below it is also within the buffer, which
  // the walker's bounds check relies on.
  if (pages != file.size() / kPageSize)
    return fail("the header counts " + std::to_string(pages) + " pages, the file holds " +
                std::to_string(file.size() / kPageSize));
  const std::uint32_t root = le::get_u32(file, kRootOffset);
  if (root == 0 || root >= pages) return fail("the root page lies outside the file");
  if (le::get_u16(file, kKeyLengthOffset) != kKeyLength ||
      le::get_u16(file, kKeysPerPageOffset) != kKeysPerPage ||
      le::get_u16(file, kKeyTypeOffset) != kNumericKey ||
      le::get_u16(file, kEntryLengthOffset) != kEntryLength)
    return fail("not an index of 8-byte numeric keys");
  const auto text = file.subspan(kExpressionOffset, kExpressionSize);
  // The search stops at the end of the field, so an unterminated expression cannot run on into
  // other bytes.
  const void* end = std::memchr(text.data(), 0, text.size());
  if (!end) return fail("the key expression is not terminated");
  out.expression.assign(reinterpret_cast<const char*>(text.data()),
                        static_cast<const std::uint8_t*>(end) - text.data());
  Walker::Keys keys;
  if (!Walker(file, pages, out, each).visit(root, 0, keys)) return fail(out.fault);
  return out;
}

}  // namespace dbase

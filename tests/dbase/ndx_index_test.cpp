/*
 * Builds NDX index images in memory with build_ndx and checks them byte by byte, by reading them
 * back with read_ndx, and after damage. Page 0 is the header, the leaves follow from page 1, then
 * each branch level, with the root last. The damage test alters a 993-entry image at fixed
 * offsets, so it depends on how build_ndx lays out its pages.
 */
#include "dbase/ndx_index.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "base/little_endian.h"

namespace {

using dbase::build_ndx;
using dbase::NdxEntry;
using dbase::read_ndx;
namespace le = base::le;
constexpr std::size_t kPage = dbase::ndx::kPageSize;

// `count` entries in index order, keys 1, 1, 2, 2, ... so that every key has a duplicate.
std::vector<NdxEntry> entries(std::size_t count) {
  std::vector<NdxEntry> out;
  // Integer division pairs the records: r = 1 and 2 give key 1, r = 3 and 4 give key 2.
  for (std::uint32_t r = 1; r <= count; ++r) out.push_back({static_cast<double>((r + 1) / 2), r});
  return out;
}

// Spaces may stand between pairs of hex digits but not inside one. The digits must come in full
// pairs, because p moves on by two and would step over the terminator after a lone digit.
std::vector<std::uint8_t> hex(const char* text) {
  std::vector<std::uint8_t> out;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

// at + size must not exceed the file size, since nothing here checks the iterators.
std::vector<std::uint8_t> bytes_at(const std::vector<std::uint8_t>& file, std::size_t at,
                                   std::size_t size) {
  return {file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + size)};
}

double key(std::uint32_t value) { return value; }

// At 31 keys per page, 65 keys need three leaves, which with the header and the root makes 5
// pages.
TEST(NdxIndex, BranchesHoldTheHighestKeyOfEachChildAndTheLastChildAlone) {
  std::vector<NdxEntry> in;
  for (std::uint32_t r = 1; r <= 65; ++r) in.push_back({key(r), r});
  const auto file = build_ndx(in, "AREAS->CBOARD");
  ASSERT_EQ(file.size(), 5 * kPage);
  // Little-endian fields: root page 4, 5 pages in all, then from offset 12 key length 8, 31 keys
  // per page, 1 for numeric keys and entry length 16.
  EXPECT_EQ(bytes_at(file, 0, 24), hex("04000000 05000000 00460000 0800 1F00 0100 1000 000000 00"));
  EXPECT_EQ(std::string(file.begin() + 24, file.begin() + 38), std::string("AREAS->CBOARD\0", 14));
  // Leaves spread evenly: 22, 22, 21 keys.
  EXPECT_EQ(le::get_u16(file, 1 * kPage), 22u);
  EXPECT_EQ(le::get_u16(file, 2 * kPage), 22u);
  EXPECT_EQ(le::get_u16(file, 3 * kPage), 21u);
  // The root counts 2 keys but has 3 children: pages 1 and 2 with their highest keys 22.0 and
  // 44.0, then page 3 as a bare pointer. Comparing the whole page also checks that the unused rest
  // is zero.
  std::vector<std::uint8_t> root(kPage, 0);
  const auto head =
      hex("02000000"
          "01000000 00000000 0000000000003640"
          "02000000 00000000 0000000000004640"
          "03000000");
  std::copy(head.begin(), head.end(), root.begin());
  EXPECT_EQ(bytes_at(file, 4 * kPage, kPage), root);
}

TEST(NdxIndex, ReadsBackWhatItBuildsAtEveryDepth) {
  struct Case {
    std::size_t count;
    std::size_t pages;  // header included
  };
  // A leaf holds 31 keys and a branch 32 children. 992 = 31 * 32 still fits under one root, 993
  // needs a 33rd leaf and so two branches below a root, and 31745 = 31 * 1024 + 1 adds one more
  // level.
  const Case cases[] = {{0, 2},
                        {1, 2},
                        {31, 2},
                        {32, 1 + 2 + 1},
                        {992, 1 + 32 + 1},
                        {993, 1 + 33 + 2 + 1},
                        {31745, 1 + 1025 + 33 + 2 + 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const auto in = entries(c.count);
    const auto file = build_ndx(in, "CBOARD");
    EXPECT_EQ(file.size(), c.pages * kPage);
    const auto out = read_ndx(file);
    EXPECT_EQ(out.fault, "");
    EXPECT_EQ(out.expression, "CBOARD");
    EXPECT_EQ(out.entries, in);
  }
  // An empty index is a root leaf without keys, as other tools create it.
  const auto empty = build_ndx({}, "AREAS->CBOARD");
  EXPECT_EQ(le::get_u32(empty, 0), 1u);
  EXPECT_EQ(bytes_at(empty, kPage, kPage), std::vector<std::uint8_t>(kPage, 0));
}

TEST(NdxIndex, DamageOfEachKindMakesTheFileUnusable) {
  // 993 entries: leaves 1..33, branches 34 and 35, root 36.
  const auto good = build_ndx(entries(993), "AREAS->CBOARD");
  // The offsets below hold only for this layout, so another size ends the test here.
  ASSERT_EQ(good.size(), 37 * kPage);
  using File = std::vector<std::uint8_t>;
  // Entries start after the 4-byte key count and take 16 bytes: child page at +0, record number at
  // +4, key at +8.
  const std::size_t first_entry = kPage + 4;  // of leaf 1
  const std::size_t root = 36 * kPage;
  struct Case {
    const char* what;
    std::function<void(File&)> damage;
    std::string fault;
  };
  // Some cases also fix the order of the checks: dropping the last page removes the root too, yet
  // the page count is what gets reported. For the branch keys, no key in leaf 1 passes 16 and none
  // in leaf 2 passes 31, so 400.0 is too high, while 1.0 is below the last key of leaf 1.
  const Case cases[] = {
      {"a page missing", [](File& f) { f.erase(f.end() - kPage, f.end()); },
       "the header counts 37 pages, the file holds 36"},
      {"a stray byte", [](File& f) { f.push_back(0); },
       "size 18945 is not a whole number of pages"},
      {"no tree page", [](File& f) { f.erase(f.begin() + kPage, f.end()); },
       "size 512 is not a whole number of pages"},
      {"root 0", [](File& f) { le::put_u32(f, 0, 0); }, "the root page lies outside the file"},
      {"root past the end", [](File& f) { le::put_u32(f, 0, 37); },
       "the root page lies outside the file"},
      {"key length", [](File& f) { le::put_u16(f, 12, 10); },
       "not an index of 8-byte numeric keys"},
      {"32 keys per page", [](File& f) { le::put_u16(f, 14, 32); },
       "not an index of 8-byte numeric keys"},
      {"character keys", [](File& f) { le::put_u16(f, 16, 0); },
       "not an index of 8-byte numeric keys"},
      {"entry length", [](File& f) { le::put_u16(f, 18, 12); },
       "not an index of 8-byte numeric keys"},
      {"expression unterminated", [](File& f) { std::fill(f.begin() + 24, f.begin() + 512, 'A'); },
       "the key expression is not terminated"},
      {"child outside the file", [=](File& f) { le::put_u32(f, root + 4, 99); },
       "a page pointer (99) lies outside the file"},
      {"child reached twice", [=](File& f) { le::put_u32(f, root + 20, 34); },
       "page 34 is reached twice"},
      {"a loop back to the root", [=](File& f) { le::put_u32(f, 34 * kPage + 4, 36); },
       "page 36 is reached twice"},
      {"too many keys", [](File& f) { le::put_u16(f, kPage, 32); }, "page 1 counts 32 keys"},
      {"keys out of order",
       [=](File& f) { le::put_u64(f, first_entry + 8, std::bit_cast<std::uint64_t>(5.0)); },
       "keys are out of order on page 1"},
      {"equal keys not in record order", [=](File& f) { le::put_u32(f, first_entry + 4, 3); },
       "keys are out of order on page 1"},
      {"record number 0", [=](File& f) { le::put_u32(f, first_entry + 4, 0); },
       "leaf page 1 holds an invalid entry"},
      {"a child pointer in a leaf", [=](File& f) { le::put_u32(f, first_entry + 16, 7); },
       "leaf page 1 holds a child pointer"},
      {"branch key below its child",
       [](File& f) { le::put_u64(f, 34 * kPage + 4 + 8, std::bit_cast<std::uint64_t>(1.0)); },
       "branch page 34 has a key below its child"},
      {"branch key above its next child",
       [](File& f) { le::put_u64(f, 34 * kPage + 4 + 8, std::bit_cast<std::uint64_t>(400.0)); },
       "branch page 34 has a key above its next child"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File file = good;
    c.damage(file);
    const auto out = read_ndx(file);
    EXPECT_EQ(out.fault, c.fault);
    EXPECT_FALSE(out.usable());
    // A fault found deep in the tree must not leave the entries of earlier leaves behind.
    EXPECT_TRUE(out.entries.empty());
  }
}

}  // namespace

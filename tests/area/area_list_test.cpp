#include "area/area_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every field distinct and most beyond one byte, so a field stored in another's place, or
// narrowed, comes back wrong.
area::AreaEntry full_entry(std::uint32_t n) {
  area::AreaEntry e;
  e.TAG = "FIDO.AREA" + std::to_string(n);
  e.COMMENT = "Discussion " + std::to_string(n);
  e.QWKDESC = "QWK" + std::to_string(n);
  e.GROUPNO = static_cast<int>(n % 27);
  e.security = {{{70000 + n, 0xFFFFFFF0u - n, 0x80000001u + n},
                 {2 + n, 3 + n, 4 + n},
                 {5 + n, 6 + n, 7 + n}}};
  e.BLOCKBYTE = 200 + n;
  e.TYPE = 2;
  e.BASEPATH = "/bbs/jam/area" + std::to_string(n);
  e.BASEKIND = 3;
  e.BOARD = 150 + n;
  e.MAPPEDBYTE = 9;
  e.ATTRIBUTES = 0x21;
  e.COPIEDBYTE = 11;
  e.ORIGIN = "The same origin line on every area";
  e.BITCLASS = 13;
  e.VALUEA = 0xFFFFFFFFu;
  e.VALUEB = 15;
  e.VALUEC = 16 + n;
  e.AKANO = 17;
  e.INDIR = 18 + n;
  e.OPENSDIR = 19;
  e.ISDIR = n % 2 == 0;
  e.ACTIVE = n % 3 != 0;
  return e;
}

// Most entries carry the origin line of the one before, which they name rather than hold: both
// reads follow such a reference.
TEST(AreaList, EveryEntryComesBackAsItWentIn) {
  area::AreaEntry text_group = full_entry(7);
  text_group.GROUPNO = std::string("ECHO GROUP");
  text_group.CGROUP = "C";
  area::AreaEntry negative_group = full_entry(8);
  negative_group.GROUPNO = -1;
  area::AreaEntry empty;  // texts empty, CGROUP present but empty
  empty.CGROUP = std::string();
  area::AreaEntry long_texts = full_entry(9);
  long_texts.COMMENT = std::string(300, 'x');  // longer than a length byte counts
  long_texts.BASEPATH = std::string(200, '\xE1');

  const std::vector<area::AreaEntry> entries = {
      full_entry(1), full_entry(2), text_group, negative_group, empty, long_texts, full_entry(3)};
  area::AreaList list;
  for (const area::AreaEntry& e : entries) list.push_back(e);
  ASSERT_EQ(list.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(list[i], entries[i]) << "entry " << i;
    EXPECT_EQ(list.tag(i), entries[i].TAG) << "entry " << i;

    // Without its texts: everything after them still read from where it lies.
    area::AreaEntry into;
    into.TAG = into.COMMENT = into.QWKDESC = into.BASEPATH = into.ORIGIN = "kept";
    list.read_all_but_texts(i, into);
    area::AreaEntry expected = entries[i];
    expected.TAG = expected.COMMENT = expected.QWKDESC = expected.BASEPATH = expected.ORIGIN =
        "kept";
    EXPECT_EQ(into, expected) << "entry " << i;
  }
}

TEST(AreaList, ReadingIntoAnEntryReplacesAllItHeld) {
  area::AreaEntry with_text_group = full_entry(1);
  with_text_group.GROUPNO = std::string("TEXT");
  with_text_group.CGROUP = "G";
  const area::AreaList list = {full_entry(2), with_text_group};
  area::AreaEntry into;
  list.read(1, into);
  list.read(0, into);
  EXPECT_EQ(into, full_entry(2));
}

TEST(AreaList, ManyEntriesAcrossBlocksKeepTheirTextsAndIndir) {
  area::AreaList list;
  constexpr std::uint32_t kCount = 5000;  // well beyond one block
  list.reserve(kCount);
  for (std::uint32_t n = 0; n < kCount; ++n) list.push_back(full_entry(n));
  for (std::uint32_t n = 0; n < kCount; n += 7) list.set_indir(n, 40000 + n);
  for (std::uint32_t n = 0; n < kCount; ++n) {
    area::AreaEntry expected = full_entry(n);
    if (n % 7 == 0) expected.INDIR = 40000 + n;
    ASSERT_EQ(list[n], expected) << "entry " << n;
  }
}

TEST(AreaList, AnEntryLargerThanABlockIsHeldWhole) {
  area::AreaEntry huge = full_entry(1);
  huge.ORIGIN = std::string(70000, 'o');
  const area::AreaList list = {full_entry(0), huge, full_entry(2)};
  EXPECT_EQ(list[1], huge);
  EXPECT_EQ(list[2], full_entry(2));
}

TEST(AreaList, IteratesInOrder) {
  const area::AreaList list = {full_entry(5), full_entry(6)};
  std::vector<std::string> tags;
  for (const area::AreaEntry& e : list) tags.push_back(e.TAG);
  EXPECT_EQ(tags, (std::vector<std::string>{"FIDO.AREA5", "FIDO.AREA6"}));
}

}  // namespace

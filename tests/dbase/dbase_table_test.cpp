#include "dbase/dbase_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <set>

#include "base/error.h"
#include "base/little_endian.h"
#include "dbase/ndx_index.h"
#include "dbase/test_table.h"
#include "support/area_table.h"
#include "support/fake_system.h"

namespace {

using base::Error;
using base::GenCode;
using dbase::DbaseTable;
using dbase::TableMode;
namespace le = base::le;
using dbase_test::kAreas;
using dbase_test::kFiles;
using support::append;
using support::Area;
using support::walk;

// Turns pairs of hex digits into bytes, skipping blanks between pairs. The digits of a pair must
// stand together, because the loop takes two characters at a time and looks for a blank or the end
// only between pairs.
std::string hex(const char* text) {
  std::string out;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

// Also cuts a text longer than the given size. A record's tag is padded to 61 here: the blank
// deletion mark plus 60 characters of text.
std::string padded(std::string s, std::size_t size, char fill) {
  s.resize(size, fill);
  return s;
}

// A view into the caller's string, not a copy, so writes through it change the string. It must not
// be used after the string is resized.
std::span<std::uint8_t> span_of(std::string& s) {
  return {reinterpret_cast<std::uint8_t*>(s.data()), s.size()};
}

class DbaseTableTest : public testing::Test {
 protected:
  // The date ends up in the table header as year minus 1900, month and day: 2025-05-20 is written
  // as 7D 05 14.
  DbaseTableTest() { sys.clock.set_date(2025, 5, 20, 2); }

  DbaseTable create() { return DbaseTable::create(sys.faults, kFiles, kAreas, sys.clock); }
  DbaseTable open() { return DbaseTable::open(sys.faults, kFiles, kAreas, sys.clock); }
  // A closed database holding `areas` in record order.
  void make(const std::vector<Area>& areas) {
    sys.fs.remove(kFiles.table);
    DbaseTable table = create();
    for (const Area& a : areas) append(table, a);
    table.close();
  }
  std::string table_bytes() const { return *sys.fs.get(kFiles.table); }
  std::string index_bytes() const { return *sys.fs.get(kFiles.index); }

  support::FakeSystem sys;
  // Records 1 and 3 share board 7, so index order is 2, 1, 3. This differs from record order and
  // also shows how equal keys are ordered.
  const std::vector<Area> three{
      {"FIDONET.SYSOP", 7, true}, {"LOCAL.CHAT", 3, false}, {"ZONE2.NEWS", 7, true}};
};

// The error a call throws, or nullopt.
std::optional<base::Error> error_of(const std::function<void()>& call) {
  // Only the program's own error type is caught. Any other exception leaves this function and
  // fails the test that called it.
  try {
    call();
  } catch (const base::Error& e) {
    return e;
  }
  return std::nullopt;
}

TEST_F(DbaseTableTest, WritesTheThreeRecordExampleByteForByte) {
  make(three);
  // The header takes 32 bytes, plus 32 for each of three fields, plus a terminator: 129, stored as
  // 81 00. A record takes a deletion mark, 60 characters of text, 5 digits and one logical: 67,
  // stored as 43 00. With three records and the end-of-file byte that makes 129 + 3 * 67 + 1 =
  // 331.
  const std::string table =
      hex("03 7D 05 14 03 00 00 00 81 00 43 00 00 00 00 00"
          "00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00"
          "41 52 45 41 54 41 47 00 00 00 00 43 00 00 00 00 3C 00 00 00 00 00 00 00"
          "00 00 00 00 00 00 00 00"
          "43 42 4F 41 52 44 00 00 00 00 00 4E 00 00 00 00 05 00 00 00 00 00 00 00"
          "00 00 00 00 00 00 00 00"
          "43 4F 4E 56 45 52 54 45 44 00 00 4C 00 00 00 00 01 00 00 00 00 00 00 00"
          "00 00 00 00 00 00 00 00"
          "0D") +
      padded(" FIDONET.SYSOP", 61, ' ') + "    7T" + padded(" LOCAL.CHAT", 61, ' ') + "    3F" +
      padded(" ZONE2.NEWS", 61, ' ') + "    7T" + "\x1A";
  ASSERT_EQ(table.size(), 331u);
  EXPECT_EQ(table_bytes(), table);

  // Two pages of 512 bytes: a header that names page 1 as the root and allows 31 keys (1F) to a
  // page, then one leaf. The leaf holds a count of 3 and entries of 16 bytes, each made of a child
  // page (0 in a leaf), a record number and the key as a double. The keys are 3.0 for record 2,
  // then 7.0 for records 1 and 3.
  const std::string index = padded(hex("01 00 00 00 02 00 00 00 00 46 00 00 08 00 1F 00"
                                       "01 00 10 00 00 00 00 00 41 52 45 41 53 2D 3E 43"
                                       "42 4F 41 52 44"),
                                   512, '\0') +
                            padded(hex("03 00 00 00"
                                       "00 00 00 00 02 00 00 00 00 00 00 00 00 00 08 40"
                                       "00 00 00 00 01 00 00 00 00 00 00 00 00 00 1C 40"
                                       "00 00 00 00 03 00 00 00 00 00 00 00 00 00 1C 40"),
                                   512, '\0');
  EXPECT_EQ(index_bytes(), index);

  DbaseTable reopened = open();
  EXPECT_FALSE(reopened.index_rebuilt());
  EXPECT_EQ(walk(reopened), (std::vector<Area>{three[1], three[0], three[2]}));
}

TEST_F(DbaseTableTest, ReadsBackEveryFieldAsWritten) {
  const std::string long_tag(70, 'L');
  make({{"ZONE\x9A.NEWS", -12, false}, {long_tag, 0, true}, {"", 0, false}});
  DbaseTable table = open();
  ASSERT_EQ(table.record_count(), 3u);
  table.go_top();  // keys -12, 0, 0
  EXPECT_EQ(table.record_no(), 1u);
  EXPECT_EQ(table.get_text("AREATAG"), padded("ZONE\x9A.NEWS", 60, ' '));  // no conversion
  EXPECT_EQ(table.text_view("AREATAG"), table.get_text("AREATAG"));  // the same bytes in place
  EXPECT_EQ(table.get_text("CBOARD"), "  -12");
  EXPECT_EQ(table.get_number("CBOARD"), -12);
  EXPECT_FALSE(table.get_logical("CONVERTED"));
  table.skip();
  EXPECT_EQ(table.record_no(), 2u);
  EXPECT_EQ(table.get_text("AREATAG"), std::string(60, 'L'));  // cut to the width
  EXPECT_TRUE(table.get_logical("CONVERTED"));
  // Too wide: asterisks, no value (and a table that the next open calls damaged).
  table.set_number("CBOARD", 123456);
  EXPECT_EQ(table.get_text("CBOARD"), "*****");
  EXPECT_EQ(table.get_number("CBOARD"), 0);
  table.skip();
  EXPECT_EQ(table.record_no(), 3u);
  EXPECT_EQ(table.get_text("AREATAG"), std::string(60, ' '));
  EXPECT_EQ(table.get_text("CBOARD"), "    0");
  table.skip();
  EXPECT_TRUE(table.at_end());

  struct Misuse {
    const char* what;
    std::function<void()> call;
    GenCode code;
  };
  const Misuse misuses[] = {
      {"skip at the end", [&] { table.skip(); }, base::GenCode::kBound},
      {"field at the end", [&] { table.get_text("AREATAG"); }, base::GenCode::kBound},
      {"unknown field", [&] { table.go_top(), table.get_text("BOARD"); }, base::GenCode::kArgument},
      {"number of a text", [&] { table.get_number("AREATAG"); }, base::GenCode::kArgument},
      {"text into a logical", [&] { table.set_text("CONVERTED", "T"); }, base::GenCode::kArgument},
  };
  for (const Misuse& m : misuses) {
    SCOPED_TRACE(m.what);
    const auto error = error_of(m.call);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->gen_code(), m.code);
  }
}

TEST_F(DbaseTableTest, EqualKeysComeInRecordOrderThroughAThreeLevelIndex) {
  std::vector<Area> areas;
  // 37 and 500 have no common factor, so each run of 500 records visits every board from 0 to 499
  // once, in scrambled order. Over 2000 records every board occurs four times, at r, r + 500, r +
  // 1000 and r + 1500.
  for (int r = 1; r <= 2000; ++r)
    areas.push_back({"A" + std::to_string(r), (r * 37) % 500, r % 2 == 1});
  make(areas);
  // At 31 keys to a page, 2000 records need 65 leaves. A branch with 31 keys has up to 32
  // children, so 65 leaves need 3 branches under one root. The header page brings the total to 70.
  EXPECT_EQ(index_bytes().size(), 70u * 512);  // 65 leaves, 3 branches, the root
  DbaseTable table = open();
  EXPECT_FALSE(table.index_rebuilt());
  std::vector<Area> want = areas;
  // The sort has to be stable, because equal boards are expected in record order.
  std::stable_sort(want.begin(), want.end(),
                   [](const Area& a, const Area& b) { return a.board < b.board; });
  EXPECT_EQ(walk(table), want);
}

TEST_F(DbaseTableTest, ARecordWhoseKeyChangesIsWalkedOnFromItsNewPlace) {
  make({{"A", 1, false}, {"B", 2, false}, {"C", 3, false}, {"D", 4, false}});
  DbaseTable table = open();
  table.go_top();                 // A 1
  table.set_number("CBOARD", 3);  // now between C and D: A is record 1, so before C
  EXPECT_EQ(table.record_no(), 1u);
  // The index order is now B 2, A 3, C 3, D 4. B was next before the change but now lies behind A,
  // so the walk passes over it and reaches C.
  table.skip();
  EXPECT_EQ(table.get_text("AREATAG")[0], 'C');
  table.append_blank();  // key 0: the walk goes on at the front
  table.set_text("AREATAG", "E");
  table.skip();
  EXPECT_EQ(table.get_text("AREATAG")[0], 'B');
  table.close();
  DbaseTable again = open();
  // The moved key and the appended one were both saved at close, so the index still agrees with
  // the table.
  EXPECT_FALSE(again.index_rebuilt());
  EXPECT_EQ(
      walk(again),
      (std::vector<Area>{
          {"E", 0, false}, {"B", 2, false}, {"A", 3, false}, {"C", 3, false}, {"D", 4, false}}));
}

TEST_F(DbaseTableTest, DeletedRecordsAndLeftoversAfterTheCountedRecords) {
  make(three);
  std::string bytes = table_bytes();
  // Record 2 starts at 129 + 67, and its first byte is the deletion mark. The record keeps its
  // place in the index and is still walked.
  bytes[129 + 67] = '*';  // record 2 deleted by another program
  // This overwrites the end-of-file byte. With the 40 bytes added next, 41 bytes follow the last
  // record that the header counts, and opening ignores them.
  bytes.back() = 'x';     // and a torn append after the last record
  bytes += std::string(40, 'y');
  sys.fs.put(kFiles.table, bytes);
  DbaseTable table = open();
  EXPECT_FALSE(table.index_rebuilt());
  EXPECT_EQ(walk(table), (std::vector<Area>{three[1], three[0], three[2]}));
  table.go_top();
  // The first record in index order is record 2, the one marked as deleted, so saving it shows
  // whether its mark survives.
  table.set_logical("CONVERTED", true);
  table.close();
  bytes.resize(129 + 3 * 67);
  // The logical is the last byte of the record, at 1 + 60 + 5 = 66. The clock has not moved since
  // the table was made, so the date bytes in the header stay the same.
  bytes[129 + 67 + 66] = 'T';
  EXPECT_EQ(table_bytes(), bytes + "\x1A");  // the mark stays, the leftovers go
}

TEST_F(DbaseTableTest, CloseWithoutChangesWritesNothing) {
  make(three);
  const std::string table = table_bytes(), index = index_bytes();
  // With a later date on the clock, even a rewrite with the same records would show in the header.
  sys.clock.set_date(2026, 1, 2, 5);
  DbaseTable reopened = open();
  walk(reopened);
  reopened.go_top();
  reopened.set_logical("CONVERTED", false);  // already false: no change
  reopened.close();
  EXPECT_EQ(table_bytes(), table);
  EXPECT_EQ(index_bytes(), index);
  // A change dates the table.
  DbaseTable changed = open();
  changed.go_top();
  changed.set_logical("CONVERTED", true);
  changed.close();
  EXPECT_EQ(table_bytes().substr(0, 4), hex("03 7E 01 02"));
  EXPECT_EQ(index_bytes(), index);  // keys unchanged: the index is left alone
}

TEST_F(DbaseTableTest, CreateReplacesAnIndexButNeverATable) {
  sys.fs.put(kFiles.table, "old table");
  sys.fs.put(kFiles.index, "old index");
  const auto refused = error_of([&] { create(); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->gen_code(), base::GenCode::kCreate);
  EXPECT_EQ(table_bytes(), "old table");
  EXPECT_EQ(index_bytes(), "old index");
  // Only the table goes, so the old index is still there for the create below to replace.
  sys.fs.remove(kFiles.table);
  DbaseTable table = create();
  EXPECT_EQ(table.record_count(), 0u);
  table.go_top();
  EXPECT_TRUE(table.at_end());
  // The table is still open here, so creating alone has already put both files in place: 129 + 1
  // bytes of table, and a header page with one empty page of index.
  EXPECT_EQ(table_bytes().size(), 130u);  // header and end-of-file byte
  EXPECT_EQ(index_bytes().size(), 1024u);
  table.close();
  EXPECT_FALSE(open().index_rebuilt());
}

TEST_F(DbaseTableTest, AMissingOrUnusableIndexIsRebuiltAtOnce) {
  // Supplies an index that is valid in itself but has one key too many for the three-record table
  // made next.
  make({three[0], three[1], three[2], {"NEW.AREA", 8, true}});
  const std::string four_keys = index_bytes();
  make(three);
  const std::string good = index_bytes();
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;  // null: remove the file
  };
  // The header page fills bytes 0 to 511 and the leaf starts at 512 with its key count. Entries of
  // 16 bytes follow from 516. Page 9 is therefore written as the child of the first entry in a
  // file of two pages, and the swap exchanges the first two entries, turning the keys 3, 7, 7 into
  // 7, 3, 7.
  const Case cases[] = {
      {"missing", nullptr},
      {"wrong size", [](std::string& f) { f.resize(1000); }},
      {"bad header", [](std::string& f) { f[16] = 0; }},
      {"page outside the file", [](std::string& f) { le::put_u32(span_of(f), 516, 9); }},
      {"keys out of order", [](std::string& f) { std::swap_ranges(&f[516], &f[532], &f[532]); }},
      {"fewer keys than records", [](std::string& f) { f[512] = 2; }},
      {"more keys than records", [&](std::string& f) { f = four_keys; }},
      {"key differs from the record",
       [](std::string& f) {
         // This is the key of the third entry, past the count, two entries, and the child page and
         // record number of its own. Changing 7 to 8 keeps the keys in order, so only a comparison
         // with record 3 can find the difference.
         auto key = span_of(f).subspan(512 + 4 + 2 * 16 + 8, 8);
         le::put_u64(key, 0, std::bit_cast<std::uint64_t>(8.0));
       }},
      {"another table's alias", [](std::string& f) { std::copy_n("ZONES", 5, f.begin() + 24); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.damage) {
      std::string bytes = good;
      c.damage(bytes);
      sys.fs.put(kFiles.index, bytes);
    } else {
      sys.fs.remove(kFiles.index);
    }
    DbaseTable table = open();
    EXPECT_TRUE(table.index_rebuilt());
    EXPECT_EQ(index_bytes(), good);  // written before any change
    EXPECT_EQ(walk(table), (std::vector<Area>{three[1], three[0], three[2]}));
  }
  // Another tool may name the key alone, in any case.
  for (const char* expression : {"CBOARD", "cboard", "areas->cboard"}) {
    SCOPED_TRACE(expression);
    std::string bytes = good;
    // Clears the old expression up to the end of the page, since the new one may be shorter and
    // would otherwise be followed by leftover characters.
    std::fill(bytes.begin() + 24, bytes.begin() + 512, '\0');
    std::copy_n(expression, std::strlen(expression), bytes.begin() + 24);
    sys.fs.put(kFiles.index, bytes);
    EXPECT_FALSE(open().index_rebuilt());
  }
}

TEST_F(DbaseTableTest, ADamagedTableThrowsAndIsLeftAsItIs) {
  make(three);
  const std::string good = table_bytes(), index = index_bytes();
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::string description;
  };
  const std::string damaged = "PROG\\AREAS.FDD is damaged: ";
  const Case cases[] = {
      {"empty", [](std::string& f) { f.clear(); }, damaged + "shorter than a table header"},
      {"cut in the header", [](std::string& f) { f.resize(100); },
       damaged + "header size 129 does not fit its fields"},
      {"memo file announced", [](std::string& f) { f[0] = '\x83'; },
       damaged + "not a dBASE III table without memo file"},
      {"header too small", [](std::string& f) { f[8] = 97; },
       damaged + "header size 97 does not fit its fields"},
      {"two fields", [](std::string& f) { f[96] = 0x0D; }, damaged + "it has 2 fields, not 3"},
      {"a fourth field", [](std::string& f) { f[128] = 'X'; },
       damaged + "it has more than 3 fields"},
      {"renamed field", [](std::string& f) { f[32 + 32] = 'K'; },
       damaged + "field 2 is not CBOARD N 5.0"},
      {"wider field", [](std::string& f) { f[32 + 16] = 61; },
       damaged + "field 1 is not AREATAG C 60.0"},
      {"other type", [](std::string& f) { f[32 + 64 + 11] = 'C'; },
       damaged + "field 3 is not CONVERTED L 1.0"},
      {"record size", [](std::string& f) { f[10] = 68; }, damaged + "record size 68, not 67"},
      {"counts more records than it holds", [](std::string& f) { f[4] = 4; },
       damaged + "it holds 3 of the 4 records its header counts"},
      {"counts fewer records than it holds", [](std::string& f) { f[4] = 2; },
       damaged + "its header counts 2 of the 3 records it holds"},
      {"counts none of them", [](std::string& f) { f[4] = 0; },
       damaged + "its header counts 0 of the 3 records it holds"},
      {"last record cut", [](std::string& f) { f.resize(f.size() - 2); },
       damaged + "it holds 2 of the 3 records its header counts"},
      // The key of record 2 (at 129 + 67 + 1 + 60) and of record 3.
      {"a key too wide when stored", [](std::string& f) { f.replace(257, 5, "*****"); },
       damaged + "record 2: CBOARD is not a number"},
      {"a key edited into text", [](std::string& f) { f.replace(257 + 67, 5, " 12ab"); },
       damaged + "record 3: CBOARD is not a number"},
      {"a key of two numbers", [](std::string& f) { f.replace(257, 5, "1   2"); },
       damaged + "record 2: CBOARD is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    c.damage(bytes);
    sys.fs.put(kFiles.table, bytes);
    const auto error = error_of([&] { open(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->gen_code(), base::GenCode::kCorruption);
    EXPECT_EQ(std::string(error->what()), c.description);
    EXPECT_EQ(table_bytes(), bytes);
    EXPECT_EQ(index_bytes(), index);
  }
}

// A preview reads, holds and changes the table as an update does, and leaves every file as it
// was: the index it had to rebuild, the changes and the date are dropped.
TEST_F(DbaseTableTest, APreviewHoldsTheTableAndWritesNothing) {
  make(three);
  sys.fs.remove(kFiles.index);
  const std::set<std::string> paths = sys.fs.paths();
  const std::string table = table_bytes();
  sys.clock.set_date(2026, 1, 2, 5);
  DbaseTable preview = DbaseTable::open(sys.faults, kFiles, kAreas, sys.clock, TableMode::kPreview);
  EXPECT_TRUE(preview.index_rebuilt());
  EXPECT_EQ(walk(preview), (std::vector<Area>{three[1], three[0], three[2]}));
  const auto in_use = error_of([&] { open(); });
  ASSERT_TRUE(in_use);
  EXPECT_EQ(in_use->gen_code(), base::GenCode::kShared);
  preview.go_top();
  preview.set_logical("CONVERTED", true);
  append(preview, {"NEW.AREA", 1, true});
  EXPECT_EQ(walk(preview).front(), (Area{"NEW.AREA", 1, true}));
  preview.close();
  EXPECT_EQ(sys.fs.paths(), paths);
  EXPECT_EQ(table_bytes(), table);
  EXPECT_EQ(open().record_count(), 3u) << "let go of at close";

  // A table created in a preview lives in memory only, and only where none exists.
  sys.fs.remove(kFiles.table);
  sys.fs.remove(kFiles.index);
  DbaseTable fresh = DbaseTable::create(sys.faults, kFiles, kAreas, sys.clock, TableMode::kPreview);
  append(fresh, {"ONE", 1, true});
  EXPECT_EQ(walk(fresh), (std::vector<Area>{{"ONE", 1, true}}));
  fresh.close();
  EXPECT_FALSE(sys.fs.has(kFiles.table));
  EXPECT_FALSE(sys.fs.has(kFiles.index));
  sys.fs.put(kFiles.table, "old table");
  const auto refused = error_of(
      [&] { DbaseTable::create(sys.faults, kFiles, kAreas, sys.clock, TableMode::kPreview); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->gen_code(), base::GenCode::kCreate);
}

TEST_F(DbaseTableTest, AnOpenTableIsRefusedToEveryOtherUser) {
  auto expect_in_use = [&] {
    // Creating is tried as well as opening. While the table is held, both report that it is in
    // use, although creating over a closed table is refused with a different code.
    const std::function<void()> attempts[] = {[&] { open(); }, [&] { create(); }};
    for (const auto& attempt : attempts) {
      const auto error = error_of(attempt);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->gen_code(), base::GenCode::kShared);
      EXPECT_EQ(std::string(error->what()), "PROG\\AREAS.FDD is in use by another process");
    }
  };
  DbaseTable created = create();  // held from the moment it has its name
  expect_in_use();
  for (const Area& a : three) append(created, a);
  created.close();  // and still held while it takes the new one's name
  DbaseTable first = open();
  expect_in_use();
  append(first, {"NEW.AREA", 8, true});
  first.close();
  DbaseTable second = open();
  EXPECT_EQ(second.record_count(), 4u);

  // The second table is still open, but with its file gone from the directory a new open reports
  // that it cannot open the file, not that it is in use.
  sys.fs.remove(kFiles.table);
  const auto missing = error_of([&] { open(); });
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->gen_code(), base::GenCode::kOpen);
  EXPECT_EQ(std::string(missing->what()), "Cannot open PROG\\AREAS.FDD");
}

TEST_F(DbaseTableTest, AFailedWriteOnCloseLeavesTheOldFiles) {
  make(three);
  const std::string table = table_bytes(), index = index_bytes();
  struct Case {
    const char* what;
    std::function<void(support::FakeSystem&)> fail;
    std::string description;
  };
  const Case cases[] = {
      {"table write short", [](auto& fake) { fake.fs.cut_writes_after(kFiles.table, 200); },
       "Cannot write PROG\\AREAS.FDD"},
      {"index write short", [](auto& fake) { fake.fs.cut_writes_after(kFiles.index, 600); },
       "Cannot write PROG\\AREAS.FDI"},
      {"table not created", [](auto& fake) { fake.faults.fail_create(kFiles.table); },
       "Cannot create PROG\\AREAS.FDD"},
      {"table not committed", [](auto& fake) { fake.faults.fail_commit(kFiles.table); },
       "Cannot replace PROG\\AREAS.FDD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::FakeSystem local;
    local.fs.put(kFiles.table, table);
    local.fs.put(kFiles.index, index);
    DbaseTable t = DbaseTable::open(local.faults, kFiles, kAreas, local.clock);
    append(t, {"NEW.AREA", 1, true});
    c.fail(local);
    const auto error = error_of([&] { t.close(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(std::string(error->what()), c.description);
    EXPECT_EQ(local.fs.get(kFiles.table), table);
    EXPECT_EQ(local.fs.get(kFiles.index), index);
    EXPECT_TRUE(local.fs.open_exclusive(kFiles.table));  // closed all the same
  }
}

TEST_F(DbaseTableTest, ANewTableBesideItsOldIndexGetsTheIndexRebuilt) {
  make(three);
  DbaseTable table = open();
  append(table, {"NEW.AREA", 1, true});
  sys.faults.fail_commit(kFiles.index);  // as if killed between the two renames
  const auto error = error_of([&] { table.close(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(std::string(error->what()), "Cannot replace PROG\\AREAS.FDI");
  support::FakeSystem next;
  next.fs.put(kFiles.table, table_bytes());
  next.fs.put(kFiles.index, index_bytes());
  DbaseTable reopened = DbaseTable::open(next.faults, kFiles, kAreas, next.clock);
  EXPECT_TRUE(reopened.index_rebuilt());
  EXPECT_EQ(walk(reopened),
            (std::vector<Area>{{"NEW.AREA", 1, true}, three[1], three[0], three[2]}));
}

}  // namespace

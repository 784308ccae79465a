/*
 * Checks the placeholder entries on their way into a record. The first test spells out every byte
 * of one placeholder's record and compares that with what WRITECONAR puts in the file. The second
 * builds records in memory and parses them back, so it relies on writer and reader agreeing, while
 * the first does without the reader.
 */
#include "concord/fillers.h"

#include <gtest/gtest.h>

#include <string>

#include "concord/mareas_reader.h"
#include "concord/record_writer.h"
#include "support/run_fixture.h"

namespace {

using support::PlainRun;

// Gives a length byte, the text and blanks up to width, so the result takes width + 1 bytes. The
// text must not be longer than width: the unsigned subtraction would wrap round.
std::string text_field(const std::string& text, std::size_t width) {
  return static_cast<char>(text.size()) + text + std::string(width - text.size(), ' ');
}

TEST(Fillers, ReservedForAnAreaIsWrittenByteForByte) {
  std::string want;
  want += "\x9E\x1A\x03\x05";    // constant
  // Zero bytes are added by count, because a string literal appended with += ends at its first
  // zero.
  want += std::string(4, '\0');  // flags: neither directory nor active
  want += '\0';                  // BASEKIND
  want += text_field("", 79);    // BASEPATH
  want += text_field("Reserved for an area", 60);
  // A single blank counts as text: its length byte is 1, while the empty group after it has 0.
  want += text_field(" ", 12);        // QWKDESC
  want += text_field("", 3);          // group string
  want += text_field("", 15);         // always empty
  want += std::string(5, '\0');       // BOARD, TYPE, COPIEDBYTE, MAPPEDBYTE, BITCLASS
  want += std::string(3 * 25, '\0');  // security blocks
  want += std::string(10, '\0');      // VALUEA..VALUEC, INDIR, AKANO, zero byte
  want += text_field("", 60);         // origin
  want += std::string(2, '\0');
  // Low byte first: 159 + 5 * 256 = 1439.
  want += "\x9F\x05";                // 1439
  want += std::string(2 + 4, '\0');  // OPENSDIR, zeros
  want += text_field("Reserved for an area", 60);
  ASSERT_EQ(want.size(), 405u);

  PlainRun r;
  auto file = r.fake.fs.create("C:\\CONCORD\\MAREAS.DAT");
  area::AreaEntry filler = concord::reserved_for_area();
  ASSERT_TRUE(concord::WRITECONAR(r.run, filler, *file, "C:\\CONCORD\\MAREAS.DAT",
                                  config::Settings{}, config::GroupTables{}));
  EXPECT_EQ(r.fake.fs.get("C:\\CONCORD\\MAREAS.DAT"), want);
  EXPECT_EQ(filler.ATTRIBUTES, 0u);
}

TEST(Fillers, EachKindNamesItselfAndCarriesItsFlags) {
  struct Case {
    area::AreaEntry entry;
    std::string text;
    std::uint32_t flags;
  };
  const Case cases[] = {
      {concord::reserved_for_directory(), "Reserved for directory", 0x200},
      {concord::no_area_defined(17), "No area defined for board 17", 0x200},
      {concord::no_area_defined(4000), "No area defined for board 4000", 0x200},
      {concord::reserved_for_area(), "Reserved for an area", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.entry.TAG, c.text);
    EXPECT_EQ(c.entry.COMMENT, c.text);
    EXPECT_EQ(c.entry.CGROUP, std::string());
    // Tag and comment hold the same text, so the record's name has to come out the same with
    // either setting.
    for (const bool tag_as_name : {false, true}) {
      config::Settings settings;
      settings.AREATAGASNAME = tag_as_name;
      const concord::MareasRecord rec =
          concord::parse_record(concord::build_record(c.entry, settings, config::GroupTables{}));
      EXPECT_EQ(rec.flags, c.flags);
      EXPECT_EQ(rec.name.text, c.text);
      EXPECT_EQ(rec.TAG.text, c.text);
      EXPECT_EQ(rec.QWKDESC.text, " ");
      EXPECT_EQ(rec.group.text, "");
      EXPECT_EQ(rec.INDIR, 0u);
      EXPECT_EQ(rec.OPENSDIR, 0u);
      EXPECT_EQ(rec.AKANO, 0u);
      EXPECT_TRUE(concord::layout_faults(rec).empty());
    }
  }
}

}  // namespace

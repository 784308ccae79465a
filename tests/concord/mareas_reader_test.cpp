/*
 * Checks how file bytes are split into records, how text fields are read and which departures from
 * the layout are reported. Well-formed filler records serve as the base, with single bytes changed
 * at known offsets. A record of the wrong size throws, while the wrong contents tried here are
 * still parsed and left for layout_faults to name.
 */
#include "concord/mareas_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "concord/fillers.h"
#include "concord/record_writer.h"

namespace {

std::string filler_record(const std::string& tag) {
  area::AreaEntry e = concord::reserved_for_area();
  e.TAG = tag;
  return concord::build_record(e, {}, {});
}

TEST(MareasReader, FileSplitsIntoWholeRecordsInBoardOrder) {
  // Two records of 405 bytes and 10 bytes over: parse_file drops an incomplete end without an
  // error, and so finds nothing in the 404 bytes below.
  const std::string bytes = filler_record("ONE") + filler_record("TWO") + std::string(10, 'x');
  const std::vector<concord::MareasRecord> records = concord::parse_file(bytes);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].TAG.text, "ONE");
  EXPECT_EQ(records[1].TAG.text, "TWO");
  EXPECT_TRUE(concord::parse_file(std::string(404, '\0')).empty());
}

TEST(MareasReader, RecordOfTheWrongSizeIsRefused) {
  EXPECT_THROW(concord::parse_record(std::string(404, '\0')), std::length_error);
  EXPECT_THROW(concord::parse_record(std::string(406, '\0')), std::length_error);
}

TEST(MareasReader, TextFieldKeepsLengthTextAndFill) {
  std::string bytes = filler_record("TAG");
  const concord::MareasRecord r = concord::parse_record(bytes);
  EXPECT_EQ(r.TAG, (concord::MareasText{3, "TAG", std::string(57, ' ')}));
  EXPECT_EQ(r.group, (concord::MareasText{0, "", "   "}));

  // Offset 344 is the length byte of TAG, the last field: 405 - 61. All 60 bytes after it then
  // count as text, which leaves no fill.
  bytes[344] = static_cast<char>(200);  // a length byte beyond the field: the whole field
  const concord::MareasRecord bad = concord::parse_record(bytes);
  EXPECT_EQ(bad.TAG.length, 200);
  EXPECT_EQ(bad.TAG.text, "TAG" + std::string(57, ' '));
  EXPECT_EQ(bad.TAG.fill, "");
}

TEST(MareasReader, LayoutFaultsNameWhatDepartsFromTheForm) {
  struct Case {
    std::size_t offset;
    char byte;
    std::string fault;
  };
  // Numbers are stored low byte first, so a 1 at 343, the top byte of the four from 340, reads as
  // 16777216. Offset 10 is the first blank after the zero length byte of BASEPATH. Security blocks
  // take 25 bytes each from 188: block 2 starts at 213 and block 3 at 238.
  const Case cases[] = {
      {0, '\x9F', "magic: 84089503"},
      {336, '\x00', "constant at 336: 1280"},
      {10, 'x', "BASEPATH: fill is not blanks"},
      {163, '\x04', "group: length byte 4 exceeds width 3"},
      {167, '\x01', "spare text: not empty"},
      {188 + 25 + 9, '\x01', "security block 2 pad 9: 1 instead of 0"},
      {238 + 2, '\x01', "security block 3: BLOCKBYTE differs from block 1"},
      {272, '\x02', "pad 272: 2 instead of 0"},
      {343, '\x01', "pad 340: 16777216 instead of 0"},
  };
  EXPECT_TRUE(concord::layout_faults(concord::parse_record(filler_record("X"))).empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // Each case starts from a fresh record, so its one changed byte has to give exactly one fault.
    std::string bytes = filler_record("X");
    bytes[c.offset] = c.byte;
    EXPECT_EQ(concord::layout_faults(concord::parse_record(bytes)),
              std::vector<std::string>{c.fault});
  }
}

}  // namespace

/*
 * Checks the JSON made from board records and from the comparison of two area lists. Parsing the
 * output again and comparing values proves that it is valid JSON, but hides key order and line
 * breaks, so exact strings fix those for short inputs. Text goes in as code page 437 bytes and has
 * to come out as UTF-8.
 */
#include "concord/mareas_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "concord/fillers.h"
#include "concord/record_writer.h"

namespace {

using nlohmann::json;

concord::MareasRecord record_of(const area::AreaEntry& e) {
  return concord::parse_record(concord::build_record(e, {}, {}));
}

// The three levels differ, so that a swapped or repeated security block would show. Base kind,
// board and path are left for the caller to set.
area::AreaEntry area(const std::string& tag, const std::string& comment) {
  area::AreaEntry e;
  e.TAG = tag;
  e.COMMENT = comment;
  e.GROUPNO = std::string("E");
  e.security[0].level = 10;
  e.security[1].level = 20;
  e.security[2].level = 30;
  return e;
}

TEST(MareasJson, EachKindOfBoardGivesItsFields) {
  // Byte 0x82 is an e with an acute accent in code page 437, expected below as the UTF-8 bytes C3
  // A9.
  area::AreaEntry jam = area("FIDO.SYSOP", "Caf\x82 \"Sysop\" \\ talk");
  jam.BASEKIND = 1;
  jam.BASEPATH = "C:\\JAM\\SYSOP";
  // BASEKIND keeps its default here. The expected object has the board number 12 but no path,
  // although one is set.
  area::AreaEntry hudson = area("LOCAL.CHAT", "Chat\t\x01 \x7F\xB0");
  hudson.BOARD = 12;
  hudson.BASEPATH = "C:\\HUDSON\\";
  area::AreaEntry netmail = area("NETMAIL", "Netmail");  // no Hudson board, no path
  netmail.GROUPNO = std::string("N");
  area::AreaEntry directory = area("Echomail", "Echomail");
  directory.ISDIR = true;
  directory.OPENSDIR = 3;
  // Expected as "parent" and not "directory": it is a directory entry too, but with the tag "..",
  // and with INDIR set instead of OPENSDIR.
  area::AreaEntry parent = area("..", "Back to the top");
  parent.ISDIR = true;
  parent.INDIR = 3;
  // An inactive area is a "filler", yet keeps its group and levels. The missing active flag also
  // outweighs the directory flag: no_area_defined has the latter and is still a "filler".
  area::AreaEntry disabled = area("OLD.AREA", "Switched off");
  disabled.ACTIVE = false;

  struct Case {
    area::AreaEntry entry;
    json want;  // without "board"
  };
  // nlohmann::json takes a braced list as an object when each element is a pair that starts with a
  // string, and otherwise as an array, as with {10, 20, 30}.
  const Case cases[] = {
      {jam,
       {{"kind", "area"},
        {"tag", "FIDO.SYSOP"},
        {"name", "Caf\xC3\xA9 \"Sysop\" \\ talk"},
        {"group", "E"},
        {"base", "jam"},
        {"path", "C:\\JAM\\SYSOP"},
        {"security", {10, 20, 30}},
        {"active", true}}},
      // Control bytes stay the characters they are, for JSON to escape; 0xB0 is its glyph.
      {hudson,
       {{"kind", "area"},
        {"tag", "LOCAL.CHAT"},
        {"name", "Chat\t\x01 \x7F\xE2\x96\x91"},
        {"group", "E"},
        {"base", "hudson"},
        {"hudson_board", 12},
        {"security", {10, 20, 30}},
        {"active", true}}},
      {netmail,
       {{"kind", "area"},
        {"tag", "NETMAIL"},
        {"name", "Netmail"},
        {"group", "N"},
        {"base", nullptr},
        {"security", {10, 20, 30}},
        {"active", true}}},
      {directory,
       {{"kind", "directory"},
        {"tag", "Echomail"},
        {"name", "Echomail"},
        {"group", "E"},
        {"base", nullptr},
        {"security", {10, 20, 30}},
        {"active", true}}},
      {parent,
       {{"kind", "parent"},
        {"tag", ".."},
        {"name", "Back to the top"},
        {"group", "E"},
        {"base", nullptr},
        {"security", {10, 20, 30}},
        {"active", true}}},
      {disabled,
       {{"kind", "filler"},
        {"tag", "OLD.AREA"},
        {"name", "Switched off"},
        {"group", "E"},
        {"base", nullptr},
        {"security", {10, 20, 30}},
        {"active", false}}},
      {concord::no_area_defined(7),
       {{"kind", "filler"},
        {"tag", "No area defined for board 7"},
        {"name", "No area defined for board 7"},
        {"group", ""},
        {"base", nullptr},
        {"security", {0, 0, 0}},
        {"active", false}}},
      {concord::reserved_for_area(),
       {{"kind", "filler"},
        {"tag", "Reserved for an area"},
        {"name", "Reserved for an area"},
        {"group", ""},
        {"base", nullptr},
        {"security", {0, 0, 0}},
        {"active", false}}},
  };
  std::vector<concord::MareasRecord> records;
  for (const Case& c : cases) records.push_back(record_of(c.entry));

  const json boards = json::parse(concord::boards_json(records));
  ASSERT_TRUE(boards.is_array());
  // A wrong count ends the test here, because the loop below uses one index for both lists.
  ASSERT_EQ(boards.size(), std::size(cases));
  for (std::size_t i = 0; i < boards.size(); ++i) {
    SCOPED_TRACE(cases[i].entry.TAG);
    json want = cases[i].want;
    // The board number is the place in the list counted from 1, so the case at index 0 is board 1.
    want["board"] = i + 1;
    EXPECT_EQ(boards[i], want);
  }
}

TEST(MareasJson, OneObjectPerLineWithTheFieldsInTheirOrder) {
  const std::vector<concord::MareasRecord> two = {record_of(area("A", "Quote \" and \x1B")),
                                                  record_of(concord::reserved_for_directory())};
  EXPECT_EQ(concord::boards_json(two),
            "[\n"
            "{\"board\":1,\"kind\":\"area\",\"tag\":\"A\",\"name\":\"Quote \\\" and \\u001b\","
            "\"group\":\"E\",\"base\":null,\"security\":[10,20,30],\"active\":true},\n"
            "{\"board\":2,\"kind\":\"filler\",\"tag\":\"Reserved for directory\","
            "\"name\":\"Reserved for directory\",\"group\":\"\",\"base\":null,"
            "\"security\":[0,0,0],\"active\":false}\n"
            "]\n");
  EXPECT_EQ(concord::boards_json({}), "[]\n");
}

TEST(MareasJson, TheComparisonListsSameMovedNewAndGoneAreas) {
  using concord::BoardArea;
  // Tags match whatever their case, and a repeated tag is paired in order: DUP 3 with 3 (same),
  // then DUP 5 with 6 (moved). "A" on board 1 pairs with "a" on board 2 and is listed in the new
  // spelling. Moved areas come in the order of their new boards: 1, 2, 6.
  const std::vector<BoardArea> old_areas = {{"A", 1},       {"B", 2},   {"DUP", 3},
                                            {"Caf\x82", 4}, {"DUP", 5}, {"GONE", 6}};
  const std::vector<BoardArea> new_areas = {{"B", 1},       {"a", 2},   {"DUP", 3},
                                            {"Caf\x82", 4}, {"DUP", 6}, {"NEW", 7}};
  const json got =
      json::parse(concord::comparison_json(concord::match_areas(old_areas, new_areas)));
  const json want = {
      {"same", {{{"tag", "DUP"}, {"board", 3}}, {{"tag", "Caf\xC3\xA9"}, {"board", 4}}}},
      {"moved",
       {{{"tag", "B"}, {"old_board", 2}, {"new_board", 1}},
        {{"tag", "a"}, {"old_board", 1}, {"new_board", 2}},
        {{"tag", "DUP"}, {"old_board", 5}, {"new_board", 6}}}},
      {"new", {{{"tag", "NEW"}, {"board", 7}}}},
      {"gone", {{{"tag", "GONE"}, {"board", 6}}}},
  };
  EXPECT_EQ(got, want);

  // An empty list stays on one line, while the entry of a filled one gets a line of its own.
  EXPECT_EQ(concord::comparison_json(concord::match_areas({{"A", 1}}, {{"A", 2}})),
            "{\n\"same\": [],\n"
            "\"moved\": [\n{\"tag\":\"A\",\"old_board\":1,\"new_board\":2}\n],\n"
            "\"new\": [],\n\"gone\": []\n}\n");
}

}  // namespace

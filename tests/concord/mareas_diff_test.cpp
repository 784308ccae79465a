/*
 * Builds an old and a new list of records, compares them and checks the resulting lines word for
 * word. Records are paired by their place in the lists, which is also the board number shown. The
 * first test works with area entries, case by case; the second changes a parsed record directly to
 * get many differences into one line.
 */
#include "concord/mareas_diff.h"

#include <gtest/gtest.h>

#include <string>

#include "codec/fields.h"
#include "concord/fillers.h"
#include "concord/record_writer.h"

namespace {

using Lines = std::vector<std::string>;

// Name and base path are derived from the tag, so areas with different tags differ in all three: A
// gives "A area" and "/bbs/jam/A".
area::AreaEntry area(const std::string& tag, const std::string& group = "FN") {
  area::AreaEntry e;
  e.TAG = tag;
  e.COMMENT = tag + " area";
  e.GROUPNO = group;
  e.BASEPATH = "/bbs/jam/" + tag;
  e.BASEKIND = 2;
  return e;
}

// Goes through the record bytes, so that length, text and fill of a field agree as they do in a
// parsed file.
concord::MareasRecord record(const area::AreaEntry& e) {
  return concord::parse_record(concord::build_record(e, {}, {}));
}

TEST(MareasDiff, EachDifferingBoardIsOneLineSayingWhatChanged) {
  area::AreaEntry moved_path = area("R28.CHAT");
  moved_path.BASEPATH = "/bbs/jam/chat";
  area::AreaEntry as_dir = area("R28.CHAT");
  as_dir.ISDIR = true;
  area::AreaEntry other_origin = area("R28.CHAT");
  other_origin.ORIGIN = "A new origin";
  area::AreaEntry hudson = area("R28.CHAT");
  hudson.BASEKIND = 1;

  struct Case {
    const char* what;
    std::vector<area::AreaEntry> was, now;
    Lines want;
  };
  // Two swapped areas give two changed lines, not a move, since boards are compared by number.
  // Setting ISDIR shows as a change of kind, with no flags part beside it. The filler on board 3
  // has a tag equal to its name and an empty group, and its line shows neither.
  const Case cases[] = {
      {"same", {area("A"), area("B")}, {area("A"), area("B")}, {}},
      {"a board moved",
       {area("A"), area("B")},
       {area("B"), area("A")},
       {"!     1  name \"A area\" -> \"B area\"; tag \"A\" -> \"B\"; base path \"/bbs/jam/A\" -> "
        "\"/bbs/jam/B\"",
        "!     2  name \"B area\" -> \"A area\"; tag \"B\" -> \"A\"; base path \"/bbs/jam/B\" -> "
        "\"/bbs/jam/A\""}},
      {"group",
       {area("R28.CHAT")},
       {area("R28.CHAT", "LOC")},
       {"!     1  group \"FN\" -> \"LOC\""}},
      {"base path",
       {area("R28.CHAT")},
       {moved_path},
       {"!     1  base path \"/bbs/jam/R28.CHAT\" -> \"/bbs/jam/chat\""}},
      {"kind", {area("R28.CHAT")}, {as_dir}, {"!     1  kind ACTIVE -> DIR ACTIVE"}},
      {"base kind", {area("R28.CHAT")}, {hudson}, {"!     1  base kind 2 -> 1"}},
      {"origin", {area("R28.CHAT")}, {other_origin}, {"!     1  origin \"\" -> \"A new origin\""}},
      {"boards added",
       {area("A")},
       {area("A"), area("B"), concord::no_area_defined(3)},
       {"+     2  only in the new file: \"B area\" tag \"B\" group \"FN\"",
        "+     3  only in the new file: \"No area defined for board 3\""}},
      {"a board dropped",
       {area("A"), area("B")},
       {area("A")},
       {"-     2  only in the old file: \"B area\" tag \"B\" group \"FN\""}},
      {"all boards dropped",
       {area("A")},
       {},
       {"-     1  only in the old file: \"A area\" tag \"A\" group \"FN\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<concord::MareasRecord> was, now;
    for (const auto& e : c.was) was.push_back(record(e));
    for (const auto& e : c.now) now.push_back(record(e));
    EXPECT_EQ(concord::board_differences(was, now), c.want);
  }
}

TEST(MareasDiff, EveryFieldThatChangedIsNamedAndTheUnnamedOnesLast) {
  area::AreaEntry e = area("R28.CHAT");
  concord::MareasRecord was = record(e);
  concord::MareasRecord now = was;
  now.name.text = "Chat";
  // The length is held beside the text and has to be changed with it: it was 13 for "R28.CHAT
  // area".
  now.name.length = 4;
  now.group = record(area("R28.CHAT", "LOC")).group;
  // This bit is not part of the kind, so the change is reported as flags, in hexadecimal.
  now.flags |= 0x0010;
  now.INDIR = 3;
  now.OPENSDIR = 7;
  // Blocks count from 0 here and from 1 in the line: blocks[1] is security 2. A level is shown
  // with both values, a change of FLAGSON without them.
  now.blocks[1].SECURITY = 20;
  now.blocks[2].FLAGSON = 1;
  now.AKANO = 2;
  EXPECT_EQ(concord::board_differences({was}, {now}),
            Lines{"!     1  name \"R28.CHAT area\" -> \"Chat\"; group \"FN\" -> \"LOC\"; flags " +
                  codec::DEC2HEX(was.flags, 4) + " -> " + codec::DEC2HEX(now.flags, 4) +
                  "; in directory 0 -> 3; opens directory 0 -> 7; security 2 level " +
                  std::to_string(was.blocks[1].SECURITY) + " -> 20; security 3 flags; AKA 0 -> 2"});

  // Flipping a bit makes the value differ whatever it was. The earlier changes are still in place,
  // so the AKA part comes before the closing words.
  now.VALUEB ^= 1;  // no name of its own
  EXPECT_TRUE(concord::board_differences({was}, {now})[0].ends_with("; AKA 0 -> 2; other fields"));
  EXPECT_EQ(concord::board_differences({was}, {was}), Lines{});
}

}  // namespace

// Every run compares the MAREAS.DAT it writes with the one it replaces, and says so right after
// closing it.
#include "concord/board_comparison.h"

#include <functional>
#include <map>

#include "concord/conversion_run.h"

namespace {

using concord_test::Conversion;
using concord_test::kMareas;
using concord_test::Tags;
using Lines = std::vector<std::string>;
using Call = support::FaultyFileSystem::Call;

// The lines between closing MAREAS.DAT and the run's own closing line.
Lines after_closing(const Conversion& c) {
  // An empty result goes back as it is, since back() and pop_back() need at least one line.
  // Otherwise the last line has to be the run's closing line; it is checked and dropped, which
  // leaves the comparison lines, or none when there was nothing to compare.
  Lines lines = c.shown_after(concord_test::kClosingMareas);
  if (lines.empty()) return lines;
  EXPECT_EQ(lines.back().rfind("+ Korvalin active for ", 0), 0u);
  lines.pop_back();
  return lines;
}

// The comparison lines of a run with the areas `after`, following one with `before`.
Lines compared(const Tags& before, const Tags& after) {
  // One Conversion serves both runs, so the MAREAS.DAT written by the first is the old file the
  // second compares with. EXPECT is used because ASSERT needs a function that returns void.
  Conversion c("");
  c.areas(before);
  EXPECT_EQ(c.run(), 0);
  c.areas(after);
  EXPECT_EQ(c.run(), 0);
  return after_closing(c);
}

TEST(BoardComparison, TheRunSaysHowTheNewBoardsCompareWithTheOld) {
  struct Case {
    const char* what;
    const char* settings;
    Tags before, after;
    // The summary comes first, then the moved, the new and the gone areas, each kind in board
    // order. NEW on board 3 therefore follows B on board 4.
    Lines want;
  };
  const Case cases[] = {
      {"unchanged",
       "",
       {"A", "B"},
       {"A", "B"},
       {"+ Compared with the old Concord area-configuration: 2 areas on the same board, 0 "
        "moved, 0 new, 0 gone"}},
      {"moved, in the order of their new boards",
       "",
       {"A", "B", "C", "GONE"},
       {"C", "A", "NEW", "B"},
       {"+ Compared with the old Concord area-configuration: 0 areas on the same board, 3 "
        "moved, 1 new, 1 gone",
        "? Area C moved from board 3 to board 1", "? Area A moved from board 1 to board 2",
        "? Area B moved from board 2 to board 4", "+ Area NEW is new, on board 3",
        "? Area GONE is gone from board 4"}},
      // Directory, parent and filler records are no areas: a removed area leaves a filler, and
      // nothing moves.
      {"boards kept through the database",
       "KEEPBOARDNUMBERS=YES\r\nSTRUCTURED=YES\r\nRESERVEAREAS=10\r\n",
       {"A", "B", "C"},
       {"A", "C"},
       {"+ Compared with the old Concord area-configuration: 2 areas on the same board, 0 "
        "moved, 0 new, 1 gone",
        "? Area B is gone from board 4"}},
  };
  // In the last case the first run puts a directory and a parent record on boards 1 and 2, the
  // areas A, B and C on 3 to 5 and fillers up to 10. The second run leaves C on 5 and puts a
  // filler on 4, so B counts as gone and C as unmoved.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Conversion c(k.settings);
    c.areas(k.before);
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(after_closing(c), Lines{}) << "no old file, no comparison";
    c.areas(k.after);
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(after_closing(c), k.want);
  }
}

TEST(BoardComparison, AtMostTwentyAreasOfEachKindAreNamed) {
  Tags before, renamed;
  for (int i = 1; i <= 25; ++i) {
    before.push_back("AREA." + std::to_string(i));
    renamed.push_back("NEW." + std::to_string(i));
  }
  Tags rotated = before;
  std::rotate(rotated.begin(), rotated.end() - 1, rotated.end());  // each one board further
  struct Case {
    const char* what;
    Tags after;
    // One summary line, then for each kind with 25 areas 20 names and one line for the 5 left
    // over: 1 + 21 = 22 for one kind, 1 + 21 + 21 = 43 for two.
    std::size_t count;
    std::map<std::size_t, std::string> lines;  // by position
  };
  const Case cases[] = {
      {"moved",
       rotated,
       22,
       {{0,
         "+ Compared with the old Concord area-configuration: 0 areas on the same board, 25 "
         "moved, 0 new, 0 gone"},
        {1, "? Area AREA.25 moved from board 25 to board 1"},
        {20, "? Area AREA.19 moved from board 19 to board 20"},
        {21, "? 5 more areas moved"}}},
      {"new and gone",
       renamed,
       43,
       {{0,
         "+ Compared with the old Concord area-configuration: 0 areas on the same board, 0 "
         "moved, 25 new, 25 gone"},
        {1, "+ Area NEW.1 is new, on board 1"},
        {20, "+ Area NEW.20 is new, on board 20"},
        {21, "+ 5 more new areas"},
        {22, "? Area AREA.1 is gone from board 1"},
        {41, "? Area AREA.20 is gone from board 20"},
        {42, "? 5 more areas gone"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Lines lines = compared(before, k.after);
    // The size is checked first because the positions below index straight into the vector. It
    // also catches extra lines at positions the map leaves out.
    ASSERT_EQ(lines.size(), k.count);
    for (const auto& [at, line] : k.lines) EXPECT_EQ(lines[at], line);
  }
}

TEST(BoardComparison, AnOldFileThatCannotBeComparedIsSaidSoAndReplacedAllTheSame) {
  struct Case {
    const char* what;
    // Called between the two runs, once the first has written MAREAS.DAT. One byte added to a
    // single 405-byte record gives 406 bytes, which is no whole number of records.
    std::function<void(Conversion&)> old_file;
    Lines want;
  };
  const Case cases[] = {
      {"not a whole number of records",
       [](Conversion& c) { c.fake.fs.put(kMareas, *c.fake.fs.get(kMareas) + "x"); },
       {"? The old Concord area-configuration is not a whole number of records, not compared"}},
      {"unreadable",
       [](Conversion& c) { c.fake.faults.fail(Call::kRead, kMareas); },
       {"? The old Concord area-configuration cannot be read, not compared",
        "- Cause: " + platform::os_error_text(5)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Conversion c("");
    c.areas({"A"});
    ASSERT_EQ(c.run(), 0);
    k.old_file(c);
    c.areas({"B"});
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(after_closing(c), k.want);
    // The area list went from A to B, so finding B shows that the file was written anew although
    // the comparison had failed.
    EXPECT_EQ(c.board_tags(), Tags{"B"});
  }
}

}  // namespace

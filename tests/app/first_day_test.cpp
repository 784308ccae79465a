// The mistakes of a first day that must cost no board: a first run beside a live board list, an
// FMail setup that exports nothing, the options that start the area database. Whole runs on the
// fakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "concord/conversion_run.h"
#include "support/mareas_file.h"

namespace {

using concord_test::Conversion;
using concord_test::kFiles;
using concord_test::kMareas;
using concord_test::Tags;

// The paths whose bytes differ between two snapshots, or that only one has.
std::vector<std::string> changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  // Both snapshots are walked: the first loop finds paths that are new or whose bytes differ, the
  // second those gone from `after`. A path can match in one loop alone, so none is listed twice.
  // An empty result means the run left the fake files as they were, and a failed comparison prints
  // the paths concerned.
  std::vector<std::string> out;
  for (const auto& [path, bytes] : after) {
    const auto was = before.find(path);
    if (was == before.end() || was->second != bytes) out.push_back(path);
  }
  for (const auto& [path, bytes] : before)
    if (!after.contains(path)) out.push_back(path);
  return out;
}

area::AreaEntry area(const std::string& tag) {
  area::AreaEntry e;
  e.TAG = tag;
  e.COMMENT = tag + " by hand";
  return e;
}

// Compared as a whole line. Both counts are 3 because the old list holds three areas and all of
// them change board: C from 1 to 3, A from 2 to 1, B from 3 to 2. A change to the fixture below
// changes these numbers too.
const std::string kRefusal =
    "! Concord area-configuration /bbs/concord/MAREAS.DAT numbers 3 areas, and there is no area "
    "database yet: this run would move 3 of them";
const std::string kHint =
    "- Run with --adopt to keep their board numbers, or with --renumber to number them afresh";

// A BBS whose board list has C, A, B on boards 1 to 3, and an FMail setup that lists A, B, C.
struct LiveBoardList : Conversion {
  // No area database is put here, so a run finds the old boards in MAREAS.DAT alone. Numbering in
  // FMail's order would give A, B, C the boards 1, 2, 3.
  LiveBoardList() : Conversion("KEEPBOARDNUMBERS=YES\r\n") {
    fake.fs.put(kMareas, support::mareas_file({area("C"), area("A"), area("B")}));
    areas({"A", "B", "C"});
  }
};

TEST(FirstDay, AFirstRunThatWouldMoveBoardsOfALiveListIsRefusedAndWritesNothing) {
  for (const bool dry_run : {false, true}) {
    SCOPED_TRACE(dry_run ? "--dry-run" : "a real run");
    LiveBoardList c;
    // Written before the snapshot, so that the configuration file does not count as a change.
    c.write_configuration();
    const auto before = c.files();
    // The refusal outranks the dry run's own result: 5 comes back, not the 1 of a dry run that
    // would change MAREAS.DAT.
    EXPECT_EQ(c.run(dry_run ? std::vector<std::string>{"--dry-run", "/NOWAIT"}
                            : std::vector<std::string>{"/NOWAIT"}),
              5);
    EXPECT_EQ(changed(before, c.files()), std::vector<std::string>{})
        << "no database, no MAREAS.DAT, no temporary file";
    const std::vector<std::string> after = c.shown_after(
        "+ Compared with the old Concord area-configuration: 0 areas on the same board, 3 moved, "
        "0 new, 0 gone");
    // Stops the test before the indexing below could read past the end.
    ASSERT_GE(after.size(), 5u);
    EXPECT_EQ(after[0], "? Area A moved from board 2 to board 1");
    EXPECT_EQ(after[1], "? Area B moved from board 3 to board 2");
    EXPECT_EQ(after[2], "? Area C moved from board 1 to board 3");
    EXPECT_EQ(after[3], kRefusal);
    EXPECT_EQ(after[4], kHint);
    EXPECT_FALSE(c.shown("+ Dry run: nothing was written"));
  }
}

TEST(FirstDay, AfterTheRefusalAdoptionThenEveryRunKeepsEveryBoard) {
  LiveBoardList c;
  // The refused run must leave no database behind, because --adopt is itself refused once there is
  // one.
  ASSERT_EQ(c.run(), 5);
  ASSERT_EQ(c.run({"--adopt", "/NOWAIT"}), 0);
  EXPECT_EQ(c.board_tags(), (Tags{"C", "A", "B"}));
  // FMail now lists the areas in a third order. Numbering by that order would give B, C, A, so the
  // unchanged C, A, B below can only come from kept numbers.
  c.areas({"B", "C", "A"});
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.board_tags(), (Tags{"C", "A", "B"}));
  EXPECT_TRUE(
      c.shown("+ Compared with the old Concord area-configuration: 3 areas on the same board, 0 "
              "moved, 0 new, 0 gone"));
}

TEST(FirstDay, RenumberNumbersAFirstRunAfresh) {
  LiveBoardList c;
  ASSERT_EQ(c.run({"--RENUMBER", "/NOWAIT"}), 0);
  EXPECT_EQ(c.board_tags(), (Tags{"A", "B", "C"}));
  EXPECT_FALSE(c.shown(kRefusal));
  // With the table made, the next run is no longer a first run.
  EXPECT_TRUE(c.fake.fs.has(kFiles.table));
}

TEST(FirstDay, AFirstRunThatMovesNothingGoesOn) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  // A and B already stand on boards 1 and 2, where FMail's order puts them, and C is new on board
  // 3. Nothing moves, so the run needs neither --adopt nor --renumber although a list exists
  // without a database.
  c.fake.fs.put(kMareas, support::mareas_file({area("A"), area("B")}));
  c.areas({"A", "B", "C"});
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.board_tags(), (Tags{"A", "B", "C"}));
  EXPECT_TRUE(c.fake.fs.has(kFiles.table));
  // Said once, by the real pass: the trial before it says nothing.
  EXPECT_EQ(std::count(c.fake.terminal.lines.begin(), c.fake.terminal.lines.end(),
                       "+ Creating calls database"),
            1);
}

TEST(FirstDay, RenumberAndAdoptNeedKeepBoardNumbersAndNoDatabase) {
  struct Case {
    const char* settings;
    bool database;
    const char* word;
    const char* refusal;
  };
  const Case cases[] = {
      {.settings = "",
       .database = false,
       .word = "--renumber",
       .refusal = "! --renumber needs KEEPBOARDNUMBERS and no area database yet"},
      {.settings = "KEEPBOARDNUMBERS=YES\r\n",
       .database = true,
       .word = "--renumber",
       .refusal = "! --renumber needs KEEPBOARDNUMBERS and no area database yet"},
      {.settings = "KEEPBOARDNUMBERS=YES\r\n",
       .database = true,
       .word = "--adopt",
       .refusal = "! --adopt needs KEEPBOARDNUMBERS and no area database yet"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.refusal);
    Conversion c(k.settings);
    c.areas({"A"});
    if (k.database) c.database({});
    c.write_configuration();
    const auto before = c.files();
    EXPECT_EQ(c.run({k.word, "/NOWAIT"}), 5);
    EXPECT_TRUE(c.shown(k.refusal));
    EXPECT_EQ(changed(before, c.files()), std::vector<std::string>{});
  }
}

TEST(FirstDay, AnFMailSetupThatExportsNoAreaKeepsALiveBoardList) {
  struct Case {
    std::string old_file;  // empty: none
    int code;
    const char* said;
  };
  const Case cases[] = {
      {.old_file = support::mareas_file({area("A"), area("B")}),
       .code = 5,
       .said = "! No area to convert: Concord area-configuration /bbs/concord/MAREAS.DAT with 2 "
               "areas is kept"},
      {.old_file = "", .code = 0, .said = "? No area to convert"},
      // Not a whole number of records: nothing there the run could cost.
      {.old_file = support::mareas_file({area("A")}) + "cut",
       .code = 0,
       .said = "? No area to convert"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.said);
    // KEEPBOARDNUMBERS is not set, so the old list is protected here without that setting.
    Conversion c("");
    c.areas({});
    if (!k.old_file.empty()) c.fake.fs.put(kMareas, k.old_file);
    c.write_configuration();
    const auto before = c.files();
    EXPECT_EQ(c.run(), k.code);
    // Right after the FMAIL.AR reader's closing line.
    const std::vector<std::string> after =
        c.shown_after("- Closing FMail area-configuration file /bbs/fmail/FMAIL.AR");
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0], k.said);
    // Only the refused run promises untouched files. The other two end with 0, and nothing is
    // claimed here about what they write.
    if (k.code == 5) {
      EXPECT_EQ(changed(before, c.files()), std::vector<std::string>{});
    }
  }
}

}  // namespace

// The area database: created, opened and read in whole runs, and its walk by rows.
#include "concord/area_database.h"

#include <stdexcept>

#include "concord/area_matching.h"
#include "concord/conversion_run.h"
#include "support/run_fixture.h"

namespace {

using concord_test::Conversion;
using concord_test::kFiles;
using concord_test::kMareas;
using concord_test::kOldList;
using concord_test::no_area;
using concord_test::StoredArea;
using concord_test::Tags;

TEST(AreaDatabase, TheFirstRunCreatesTheDatabaseInTheProgramDirectory) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.areas({"X", "Y"});
  ASSERT_EQ(c.run(), 0);
  EXPECT_TRUE(c.shown("+ Creating calls database"));
  // With no database to look the areas up in, they are numbered from 1 in the order in which FMail
  // lists them.
  EXPECT_EQ(c.stored(), (std::vector<StoredArea>{{"X", 1, true}, {"Y", 2, true}}));
  EXPECT_EQ(c.board_tags(), (Tags{"X", "Y"}));
}

TEST(AreaDatabase, ADatabaseTheSystemRefusesEndsTheRunWithItsCauseAndNoReport) {
  // Shared by both cases below. An ASSERT inside leaves only the lambda, not the test, and
  // compiles only because the lambda returns nothing.
  const auto ends_with_cause = [](Conversion& c) {
    EXPECT_EQ(c.run(), 5);
    const std::vector<std::string>& lines = c.fake.terminal.lines;
    const auto at = std::find(lines.begin(), lines.end(),
                              "! Cannot open areas database /opt/korvalin/AREAS.FDD, exiting...");
    ASSERT_NE(at, lines.end());
    ASSERT_NE(at + 1, lines.end());
    // The two cases fail for different reasons, so only the start of the cause line is fixed.
    EXPECT_TRUE((at + 1)->starts_with("- Cause: ")) << *(at + 1);
    EXPECT_EQ(*(at + 2), "! Operation failed!");
    // A database that the system refuses is an expected ending, told on the terminal alone. The
    // error report is kept for runtime errors such as the damaged table in the next test.
    EXPECT_FALSE(c.fake.fs.has("/opt/korvalin/KORVALIN.ERR"));
    EXPECT_FALSE(c.fake.fs.has(kMareas));
  };
  {
    SCOPED_TRACE("held by another run");
    Conversion c("KEEPBOARDNUMBERS=YES\r\n");
    // An empty but existing database makes the run open the table; without it the run would create
    // one and take another path.
    c.database({});
    c.areas({"A"});
    c.fake.fs.hold_exclusively(kFiles.table);
    ends_with_cause(c);
  }
  {
    SCOPED_TRACE("cannot be opened");
    Conversion c("KEEPBOARDNUMBERS=YES\r\n");
    c.database({});
    c.areas({"A"});
    c.fake.faults.fail_open(kFiles.table);
    ends_with_cause(c);
  }
}

TEST(AreaDatabase, ADamagedTableIsStillARuntimeErrorWithAReport) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.database({});
  c.areas({"A"});
  // Overwrites the table that was just written, so the file is there and can be opened, and only
  // its content is wrong.
  c.fake.fs.put(kFiles.table, "not a table");
  EXPECT_EQ(c.run(), 5);
  EXPECT_TRUE(c.shown("! Runtime error detected, see file /opt/korvalin/KORVALIN.ERR"));
  const std::string report = *c.fake.fs.get("/opt/korvalin/KORVALIN.ERR");
  // The open bracket ends the search text, so the routine's name has to match in full while its
  // arguments may be anything. The report must name the whole chain of callers, from OPENDBASE up
  // to MAIN.
  EXPECT_NE(report.find("CalledBy=OPENDBASE("), std::string::npos) << report;
  EXPECT_NE(report.find("CalledBy=KORVALIN("), std::string::npos);
  EXPECT_NE(report.find("CalledBy=MAIN("), std::string::npos);
}

TEST(AreaDatabase, ADatabaseThatCannotBeCreatedEndsTheRunAtOnce) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.areas({"A"});
  // An old list is in place so that the test can see it survive: the run has to stop before it
  // replaces MAREAS.DAT.
  c.fake.fs.put(kMareas, kOldList);
  c.fake.faults.fail_create(kFiles.table);
  EXPECT_EQ(c.run(), 5);
  const std::vector<std::string>& lines = c.fake.terminal.lines;
  const auto at =
      std::find(lines.begin(), lines.end(), "! Cannot create areas database, exiting...");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "- Cause: " + platform::os_error_text(5) + " (" + kFiles.table + ")");
  EXPECT_EQ(*(at + 2), "! Operation failed!");
  EXPECT_EQ(*c.fake.fs.get(kMareas), kOldList);
  EXPECT_FALSE(c.fake.fs.has(kFiles.table));
}

TEST(AreaDatabase, StoredTagsOfOtherXbaseWritersFindTheirAreas) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  // Padded with zero bytes instead of blanks, corrected by hand in lower case, both at once.
  c.database({{std::string("LOCAL.CHAT") + std::string(50, '\0'), 1, true},
              {"fido.Sysop", 2, true},
              {std::string("zone2.news  ") + std::string(48, '\0'), 3, true}});
  c.areas({"ZONE2.NEWS", "FIDO.SYSOP", "LOCAL.CHAT"});
  ASSERT_EQ(c.run(), 0);
  // The order is that of the stored boards and the reverse of FMail's. A tag that was not
  // recognised would have been appended as a new area behind board 3.
  EXPECT_EQ(c.board_tags(), (Tags{"LOCAL.CHAT", "FIDO.SYSOP", "ZONE2.NEWS"}));
  EXPECT_EQ(c.stored().size(), 3u) << "no area was appended again";
}

TEST(AreaDatabase, AStoredBoardThatIsNoNumberIsADamagedTableLeftUntouched) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.database({{"A", 1, true}, {"B", 2, true}});
  // What an earlier run wrote for a board above 99,999.
  std::string table = *c.fake.fs.get(kFiles.table);
  // The tag field is 60 characters wide and the board number follows it, so this is the first of
  // the five characters of B's board.
  const std::size_t second_board = table.find("B ") + 60;
  table.replace(second_board, 5, "*****");
  c.fake.fs.put(kFiles.table, table);
  // Taken before the run together with the altered table, so that both files can be compared byte
  // for byte: the run may not repair or reindex a table it cannot read.
  const std::string index = *c.fake.fs.get(kFiles.index);
  c.fake.fs.put(kMareas, kOldList);
  c.areas({"A", "B"});
  EXPECT_EQ(c.run(), 5);
  EXPECT_TRUE(c.shown("! Runtime error detected, see file /opt/korvalin/KORVALIN.ERR"));
  ASSERT_TRUE(c.fake.fs.has("/opt/korvalin/KORVALIN.ERR"));
  const std::string report = *c.fake.fs.get("/opt/korvalin/KORVALIN.ERR");
  // Records are counted from 1 in the report, so B, the second one written, is record 2.
  EXPECT_NE(report.find("record_2:_CBOARD_is_not_a_number"), std::string::npos) << report;
  EXPECT_EQ(*c.fake.fs.get(kFiles.table), table);
  EXPECT_EQ(*c.fake.fs.get(kFiles.index), index);
  EXPECT_EQ(*c.fake.fs.get(kMareas), kOldList);
}

TEST(AreaDatabase, WithoutAProgramDirectoryBoardNumbersAreNotKeptSomewhereElse) {
  // No /proc and no program file to be found from the command line.
  Conversion keep("KEEPBOARDNUMBERS=YES\r\n");
  keep.fake.info.program = "";
  keep.areas({"A"});
  keep.fake.fs.put(kMareas, kOldList);
  EXPECT_EQ(keep.run(), 5);
  const std::vector<std::string>& lines = keep.fake.terminal.lines;
  const auto at =
      std::find(lines.begin(), lines.end(), "! Cannot find the program directory, exiting...");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "! Operation failed!");
  EXPECT_EQ(*keep.fake.fs.get(kMareas), kOldList);
  // With an empty program directory the plain file name would land in the current directory, where
  // a later run started from elsewhere would not find the numbers.
  EXPECT_FALSE(keep.fake.fs.has("AREAS.FDD"));

  // Without the database the program directory is not needed.
  Conversion plain("");
  plain.fake.info.program = "";
  plain.areas({"A"});
  EXPECT_EQ(plain.run(), 0);
  EXPECT_EQ(plain.board_tags(), (Tags{"A"}));

  // Nor with a database directory of its own.
  Conversion elsewhere("KEEPBOARDNUMBERS=YES\r\nDATABASE=/var/lib/bbs\r\n");
  elsewhere.fake.info.program = "";
  elsewhere.areas({"A"});
  EXPECT_EQ(elsewhere.run(), 0);
  // The directory is given in lower case and without a closing slash; the run uses it in capitals
  // and adds the slash before the file name.
  EXPECT_TRUE(elsewhere.fake.fs.has("/VAR/LIB/BBS/AREAS.FDD"));
}

// Directly on the fakes: the rows come in index order, and a row number set later finds its
// record again whether the walk goes forward, back, or was moved off by an append.
class OpenDatabase : public testing::Test {
 protected:
  // The table has to be written before OPENDBASE, which would otherwise create a new one instead
  // of returning kOpen. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    support::write_table(
        run.fake.fs, kFiles, concord::area_table_layout(), run.fake.clock,
        {{"HIGH", 9, true}, {"LOW", 2, true}, {"MID", 5, false}, {"TWIN", 5, true}});
    ASSERT_EQ(db.OPENDBASE(), concord::AreaDatabase::Opened::kOpen);
  }

  // Has to be declared before the database, which is constructed from its members; members are
  // initialised in the order of their declaration.
  support::PlainRun run;
  concord::AreaDatabase db{run.run, run.fake.fs, run.fake.clock, "/opt/korvalin/"};
};

TEST_F(OpenDatabase, RowsAreInIndexOrderWithEqualBoardsInRecordOrder) {
  concord::StoredRows& rows = db.rows();
  std::vector<concord::StoredBoard> listed;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const concord::StoredRow row = rows.row(i);
    listed.push_back({concord::tag_key(row.AREATAG), row.CBOARD});
  }
  // The records were written as HIGH, LOW, MID, TWIN. The index sorts them by board, and the two
  // on board 5 stay in the order in which they were written.
  EXPECT_EQ(listed,
            (std::vector<concord::StoredBoard>{{"LOW", 2}, {"MID", 5}, {"TWIN", 5}, {"HIGH", 9}}));
  EXPECT_EQ(run.lines(), (std::vector<std::string>{"+ Opening areas database",
                                                   "- Areas database: /opt/korvalin/AREAS.FDD"}));
}

TEST_F(OpenDatabase, FlagsSetByRowLandOnTheirRecordsAfterAReset) {
  (void)db.rows();
  // Clears the flags that HIGH, LOW and TWIN were stored with, so that afterwards only the rows
  // set below carry one.
  db.reset_converted();
  db.set_converted(3, true);  // HIGH
  db.set_converted(1, true);  // MID: the walk goes back
  db.set_converted(0, true);  // LOW
  // After this, row 2 in index order would be MID and no longer TWIN, so a row number from the
  // earlier listing could flag the wrong area.
  db.append("NEW", 3, true);  // lands between LOW and MID in index order
  EXPECT_THROW(db.set_converted(2, true), std::logic_error)
      << "rows listed before an append no longer name their records";
  db.close();

  // TWIN was stored with its flag set and comes back without it, which shows the reset; MID was
  // stored without one and has it now. The table is read after close().
  EXPECT_EQ(support::read_table(run.fake.fs, kFiles, concord::area_table_layout(), run.fake.clock),
            (std::vector<StoredArea>{{"LOW", 2, true},
                                     {"NEW", 3, true},
                                     {"MID", 5, true},
                                     {"TWIN", 5, false},
                                     {"HIGH", 9, true}}));
}

}  // namespace

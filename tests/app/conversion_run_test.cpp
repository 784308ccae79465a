// Whole conversions, in-process on the fakes: FMail files in, MAREAS.DAT and the area database out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_routine.h"
#include "concord/mareas_reader.h"
#include "dbase/dbase_table.h"
#include "support/fake_system.h"
#include "support/fmail_builder.h"

namespace {

using Tags = std::vector<std::string>;

// The tests write and read the tool's own table with this layout, so it has to agree with the one
// the tool uses. The damaged-table test also counts on AREATAG being 60 bytes wide with CBOARD
// right behind it.
const dbase::DbaseLayout kLayout{
    {{"AREATAG", 'C', 60, 0}, {"CBOARD", 'N', 5, 0}, {"CONVERTED", 'L', 1, 0}}, "CBOARD"};
const dbase::DbaseFiles kFiles{"/opt/korvalin/AREAS.FDD", "/opt/korvalin/AREAS.FDI"};
constexpr const char* kMareas = "/bbs/concord/MAREAS.DAT";

// One database record in plain values. The defaulted comparison lets whole vectors of records be
// compared in one expectation.
struct StoredArea {
  std::string tag;
  long board;
  bool converted;
  bool operator==(const StoredArea&) const = default;
};

// GoogleTest finds this operator when an expectation fails and prints a record as, for example,
// "A@3 T" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const StoredArea& a) {
  return out << a.tag << "@" << a.board << (a.converted ? " T" : " F");
}

// One simulated machine with its files, terminal and keyboard. Files outlive a run, so a second
// run() on the same object starts from the database and MAREAS.DAT the first one left; tests that
// need a clean start make a new object.
class Conversion {
 public:
  explicit Conversion(std::string settings) : settings_(std::move(settings)) {
    fake.terminal.plain_mode = true;
  }

  // FMail areas with these tags, each a Hudson board in group `group`, no netmail boards.
  void areas(const Tags& tags, char group = 'A') {
    support::FmailConfig cfg;
    cfg.group_names[0] = "Local areas";
    support::FmailAreaFile ar;
    // FMail boards are just counted from 1 in list order and do not decide the Concord board: in
    // the test with gaps, a, B and C get 1, 2 and 3 here and end up on 3, 5 and 6.
    std::uint16_t board = 1;
    for (const std::string& tag : tags) {
      support::FmailArea area;
      area.tag = tag;
      area.comment = tag + " area";
      area.board = board++;
      area.group = group;
      ar.areas.push_back(area);
    }
    support::write_fmail(fake.fs, "/bbs/fmail/", cfg, ar);
  }

  // Creates the table as if an earlier run had left it, with records in the given order. An empty
  // list still creates a table, which makes the tool open one instead of creating it.
  void database(const std::vector<StoredArea>& stored) {
    dbase::DbaseTable table = dbase::DbaseTable::create(fake.fs, kFiles, kLayout, fake.clock);
    for (const StoredArea& a : stored) {
      table.append_blank();
      table.set_text("AREATAG", a.tag);
      table.set_number("CBOARD", a.board);
      table.set_logical("CONVERTED", a.converted);
    }
    table.close();
  }

  // Returns the tool's exit code. The old messages are cleared first, so shown() answers for the
  // latest run only. The settings are appended below the two directories in the same section, so
  // each one must bring its own line end.
  int run() {
    fake.terminal.lines.clear();
    fake.fs.put("KORVALIN.INI",
                "[SETTINGS]\r\nFMAIL=/bbs/fmail\r\nCONCORD=/bbs/concord\r\n" + settings_);
    return app::run_tool(fake.sys, {"/NOWAIT"});
  }

  // The TAG field of every record of MAREAS.DAT, in board order.
  Tags board_tags() const {
    // The file must exist, since the result of get() is used without a check; call this only after
    // a run that left a MAREAS.DAT in the record format.
    Tags tags;
    for (const concord::MareasRecord& r : concord::parse_file(*fake.fs.get(kMareas)))
      tags.push_back(r.TAG.text);
    return tags;
  }

  std::vector<StoredArea> stored() {
    std::vector<StoredArea> out;
    dbase::DbaseTable table = dbase::DbaseTable::open(fake.fs, kFiles, kLayout, fake.clock);
    for (table.go_top(); !table.at_end(); table.skip()) {
      std::string tag = table.get_text("AREATAG");
      // Takes off the blanks that pad the field. A tag of blanks only becomes empty, because npos
      // + 1 is 0. Leading blanks stay, which the " LEAD" area depends on.
      tag.erase(tag.find_last_not_of(' ') + 1);
      out.push_back(
          {tag, static_cast<long>(table.get_number("CBOARD")), table.get_logical("CONVERTED")});
    }
    table.close();
    return out;
  }

  // Compares whole lines, so a message with anything before or after the expected text does not
  // count.
  bool shown(const std::string& line) const {
    for (const std::string& l : fake.terminal.lines)
      if (l == line) return true;
    return false;
  }

  support::FakeSystem fake;

 private:
  std::string settings_;
};

// The tag expected in a filler record: with areas on boards 3 and 5, board 4 carries "No area
// defined for board 4".
std::string no_area(int board) { return "No area defined for board " + std::to_string(board); }

TEST(ConversionRun, PlainLayoutWritesTheAreaListInOrder) {
  Conversion c("");
  c.areas({"LOCAL.CHAT", "FIDO.SYSOP", "ZONE2.NEWS"});
  EXPECT_EQ(c.run(), 0);
  EXPECT_EQ(c.board_tags(), (Tags{"LOCAL.CHAT", "FIDO.SYSOP", "ZONE2.NEWS"}));
  EXPECT_TRUE(c.shown("+ Creating Concord area-configuration /BBS/CONCORD/MAREAS.DAT"));
  EXPECT_TRUE(c.shown("- Closing Concord area-configuration /BBS/CONCORD/MAREAS.DAT"));
  EXPECT_FALSE(c.fake.fs.has(kFiles.table)) << "the database is used only when asked for";
}

TEST(ConversionRun, DirectoryReserveAndAreaReserveFillTheSections) {
  struct Case {
    const char* settings;
    std::size_t first_area_board;  // 1-based
    std::size_t total;
  };
  // Three groups give six directory and parent records.
  const Case cases[] = {
      {"STRUCTURED=YES\r\nDIRRESERVE=20\r\n", 21, 23},
      {"STRUCTURED=YES\r\nDIRRESERVE=4\r\n", 7, 9},
      {"DIRRESERVE=20\r\n", 1, 3},
      {"RESERVEAREAS=300\r\n", 1, 300},
      {"RESERVEAREAS=2\r\n", 1, 3},
  };
  // A reserve is a minimum size for its section, not an addition. With 6 directory records,
  // DIRRESERVE=20 adds 14 fillers and the areas take 21 to 23, while DIRRESERVE=4 is already
  // exceeded and they take 7 to 9. Without STRUCTURED the directory reserve has no effect.
  // RESERVEAREAS=300 fills 3 areas up to 300, and 2 changes nothing.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.settings);
    Conversion c(k.settings);
    support::FmailConfig cfg;
    support::FmailAreaFile ar;
    for (char g : {'A', 'B', 'C'}) {
      support::FmailArea area;
      area.tag = std::string("AREA.") + g;
      // All three areas share one FMail board and still get a record each, so equal board numbers
      // must not merge areas.
      area.board = 5;
      area.group = g;
      ar.areas.push_back(area);
    }
    support::write_fmail(c.fake.fs, "/bbs/fmail/", cfg, ar);
    ASSERT_EQ(c.run(), 0);
    const Tags tags = c.board_tags();
    ASSERT_EQ(tags.size(), k.total);
    EXPECT_EQ(tags[k.first_area_board - 1], "AREA.A");
    if (k.first_area_board == 21) {
      EXPECT_EQ(tags[19], "Reserved for directory");
    }
    if (k.total == 300) {
      EXPECT_EQ(tags[299], "Reserved for an area");
    }
  }
}

TEST(ConversionRun, StoredBoardNumbersAreKeptWithFillersInTheGaps) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  // Boards 1, 2 and 4 are gaps. C has no record and gets the number after the highest board in
  // use, 5 + 1 = 6. Both flags start as false, so the true values expected below must come from
  // the run.
  c.database({{"A", 3, false}, {"B", 5, false}});
  c.areas({"a", "B", "C"});  // tags match in upper case
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.board_tags(), (Tags{no_area(1), no_area(2), "a", no_area(4), "B", "C"}));
  EXPECT_EQ(c.stored(), (std::vector<StoredArea>{{"A", 3, true}, {"B", 5, true}, {"C", 6, true}}));
  EXPECT_TRUE(c.shown("+ Opening areas database"));

  // A leaves the FMail configuration: its board becomes a filler, its record stays.
  c.areas({"B", "C"});
  // The second run works on the database of the first. CONVERTED tells whether the area was in the
  // latest run, so A turns false but keeps board 3 in its record.
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.board_tags(), (Tags{no_area(1), no_area(2), no_area(3), no_area(4), "B", "C"}));
  EXPECT_EQ(c.stored(), (std::vector<StoredArea>{{"A", 3, false}, {"B", 5, true}, {"C", 6, true}}));
}

TEST(ConversionRun, ARemovedHighestBoardIsGivenToTheNextNewArea) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  // B is no longer configured, so its board 2 does not count as used: the highest used board is 1
  // and NEW gets 2. Afterwards two records hold board 2, and only the one with CONVERTED set is
  // current.
  c.database({{"A", 1, true}, {"B", 2, true}});
  c.areas({"A", "NEW"});
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.board_tags(), (Tags{"A", "NEW"}));
  EXPECT_EQ(c.stored(),
            (std::vector<StoredArea>{{"A", 1, true}, {"B", 2, false}, {"NEW", 2, true}}));
}

TEST(ConversionRun, TheDirectorySectionPushesCollidingStoredAreasToNewNumbers) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\nSTRUCTURED=YES\r\n");
  // One group makes two directory records, "Local areas" and "Parent", which occupy boards 1 and 2
  // before the stored areas are placed. A and B therefore get new records with 3 and 4, and their
  // old records stay behind with CONVERTED false.
  c.database({{"A", 1, true}, {"B", 2, true}});
  c.areas({"A", "B"});
  ASSERT_EQ(c.run(), 0);
  EXPECT_TRUE(c.shown("? Cannot set area A for board 1, already in use"));
  EXPECT_TRUE(c.shown("? Cannot set area B for board 2, already in use"));
  EXPECT_EQ(c.board_tags(), (Tags{"Local areas", "Parent", "A", "B"}));
  EXPECT_EQ(c.stored(), (std::vector<StoredArea>{
                            {"A", 1, false}, {"B", 2, false}, {"A", 3, true}, {"B", 4, true}}));
}

TEST(ConversionRun, BoardZeroIsAlwaysInUse) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  // Boards count from 1, so a stored 0 is treated like a collision: the record is left unconverted
  // and the area gets a new one on board 1.
  c.database({{"A", 0, true}});
  c.areas({"A"});
  ASSERT_EQ(c.run(), 0);
  EXPECT_TRUE(c.shown("? Cannot set area A for board 0, already in use"));
  EXPECT_EQ(c.stored(), (std::vector<StoredArea>{{"A", 0, false}, {"A", 1, true}}));
}

TEST(ConversionRun, TheFirstRunCreatesTheDatabaseInTheProgramDirectory) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.areas({"X", "Y"});
  ASSERT_EQ(c.run(), 0);
  EXPECT_TRUE(c.shown("+ Creating calls database"));
  EXPECT_EQ(c.stored(), (std::vector<StoredArea>{{"X", 1, true}, {"Y", 2, true}}));
  EXPECT_EQ(c.board_tags(), (Tags{"X", "Y"}));
}

TEST(ConversionRun, TwoEntriesOfOneTagPairWithTwoRecordsAndTheDatabaseStopsGrowing) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.areas({"DUP", "OTHER", "DUP", " LEAD"});
  // The first run creates four records and the next two must find them again. If both DUP entries
  // matched the same record, the second would collide and add a new record on each run.
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(c.board_tags(), (Tags{"DUP", "OTHER", "DUP", " LEAD"}));
    EXPECT_EQ(c.stored(),
              (std::vector<StoredArea>{
                  {"DUP", 1, true}, {"OTHER", 2, true}, {"DUP", 3, true}, {" LEAD", 4, true}}));
  }
}

TEST(ConversionRun, ALongerOldFileIsReplacedByExactlyThisRunsRecords) {
  Conversion c("");
  // Seven records of 405 bytes are replaced by one, so the size check fails if any tail of the old
  // file survives.
  c.fake.fs.put(kMareas, std::string(405 * 7, 'x'));
  c.areas({"ONE"});
  ASSERT_EQ(c.run(), 0);
  EXPECT_TRUE(c.shown("+ Opening Concord area-configuration /BBS/CONCORD/MAREAS.DAT"));
  EXPECT_EQ(c.fake.fs.get(kMareas)->size(), 405u);
}

TEST(ConversionRun, AFailedWriteKeepsTheOldFileAndClosesTheDatabase) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\nRESERVEAREAS=10\r\n");
  const std::string old_file(405 * 2, 'o');
  c.fake.fs.put(kMareas, old_file);
  c.areas({"A", "B", "C"});
  // The limit of 810 + 100 = 910 bytes lets two records through and cuts the third after 100
  // bytes.
  c.fake.fs.cut_writes_after(kMareas, 405 * 2 + 100);  // the third record comes up short
  EXPECT_EQ(c.run(), 5);
  EXPECT_EQ(*c.fake.fs.get(kMareas), old_file);
  const std::vector<std::string>& lines = c.fake.terminal.lines;
  const auto at = std::find(lines.begin(), lines.end(),
                            "! Error while writing to Concord area-configuration "
                            "/BBS/CONCORD/MAREAS.DAT");
  ASSERT_NE(at, lines.end());
  // The order matters as well: the error comes first, then the database and the output are closed,
  // and the failure line ends the run.
  EXPECT_EQ(*(at + 1), "- Closing database");
  EXPECT_EQ(*(at + 2), "- Closing Concord area-configuration /BBS/CONCORD/MAREAS.DAT");
  EXPECT_EQ(*(at + 3), "! Operation failed!");
  EXPECT_TRUE(c.fake.fs.has(kFiles.table));
}

TEST(ConversionRun, AnOutputThatCannotBeOpenedOrCreatedEndsWithFive) {
  // An existing file fails on opening and a missing one on creation; both must give the same
  // message and exit code, and the existing file keeps its content.
  for (const bool exists : {true, false}) {
    Conversion c("");
    c.areas({"A"});
    if (exists) {
      c.fake.fs.put(kMareas, "old");
      c.fake.fs.fail_open(kMareas);
    } else {
      c.fake.fs.fail_create(kMareas);
    }
    EXPECT_EQ(c.run(), 5);
    EXPECT_TRUE(c.shown("! Error creating Concord area-configuration /BBS/CONCORD/MAREAS.DAT"));
    if (exists) {
      EXPECT_EQ(*c.fake.fs.get(kMareas), "old");
    }
  }
}

TEST(ConversionRun, ABreakKeyInTheMiddleLeavesTheOldFileAndTheDatabaseUntouched) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.database({{"A", 1, true}});
  c.areas({"A", "B", "C", "D"});
  c.fake.fs.put(kMareas, "old");
  // The whole table is compared byte by byte, so even a changed CONVERTED flag would show.
  const std::string table_before = *c.fake.fs.get(kFiles.table);
  // The key has to arrive in mid-run, before MAREAS.DAT is replaced. A change in how often the run
  // looks at the keyboard can call for another count.
  c.fake.keys.press_after(60, platform::kAltC);
  EXPECT_EQ(c.run(), 5);
  EXPECT_TRUE(c.shown("! Ctrl-Break detected, aborting..."));
  EXPECT_EQ(*c.fake.fs.get(kMareas), "old");
  EXPECT_EQ(*c.fake.fs.get(kFiles.table), table_before);
}

TEST(ConversionRun, ADatabaseHeldByAnotherProcessIsARuntimeErrorWithAReport) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  // Without an existing table the run would create one and never reach the open that is meant to
  // fail here.
  c.database({});
  c.areas({"A"});
  c.fake.fs.hold_exclusively(kFiles.table);
  EXPECT_EQ(c.run(), 5);
  EXPECT_TRUE(c.shown("! Runtime error detected, see file /opt/korvalin/KORVALIN.ERR"));
  const std::string report = *c.fake.fs.get("/opt/korvalin/KORVALIN.ERR");
  EXPECT_NE(report.find("CalledBy=OPENDBASE("), std::string::npos) << report;
  EXPECT_NE(report.find("CalledBy=KORVALIN("), std::string::npos);
  EXPECT_NE(report.find("CalledBy=MAIN("), std::string::npos);
  EXPECT_NE(report.find("GenCode=40"), std::string::npos);
}

}  // namespace

namespace {

TEST(ConversionRun, ADatabaseThatCannotBeCreatedEndsTheRunAtOnce) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.areas({"A"});
  c.fake.fs.put(kMareas, "old");
  c.fake.fs.fail_create(kFiles.table);
  EXPECT_EQ(c.run(), 5);
  const std::vector<std::string>& lines = c.fake.terminal.lines;
  const auto at =
      std::find(lines.begin(), lines.end(), "! Cannot create areas database, exiting...");
  ASSERT_NE(at, lines.end());
  // The failure line follows directly, with no closing messages between, because the run ends
  // before the output is opened.
  EXPECT_EQ(*(at + 1), "! Operation failed!");
  EXPECT_EQ(*c.fake.fs.get(kMareas), "old");
  EXPECT_FALSE(c.fake.fs.has(kFiles.table));
}

}  // namespace

namespace {

TEST(ConversionRun, StoredTagsOfOtherXbaseWritersFindTheirAreas) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  // Padded with zero bytes instead of blanks, corrected by hand in lower case, both at once.
  c.database({{std::string("LOCAL.CHAT") + std::string(50, '\0'), 1, true},
              {"fido.Sysop", 2, true},
              {std::string("zone2.news  ") + std::string(48, '\0'), 3, true}});
  c.areas({"ZONE2.NEWS", "FIDO.SYSOP", "LOCAL.CHAT"});
  ASSERT_EQ(c.run(), 0);
  // The stored boards decide the order, which is the reverse of the FMail list. A tag that was not
  // recognised would show up as a fourth record.
  EXPECT_EQ(c.board_tags(), (Tags{"LOCAL.CHAT", "FIDO.SYSOP", "ZONE2.NEWS"}));
  EXPECT_EQ(c.stored().size(), 3u) << "no area was appended again";
}

TEST(ConversionRun, AStoredBoardThatIsNoNumberIsADamagedTableLeftUntouched) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.database({{"A", 1, true}, {"B", 2, true}});
  // What an earlier run wrote for a board above 99,999.
  std::string table = *c.fake.fs.get(kFiles.table);
  // The first "B " in the file has to be the tag of the second record; 60 bytes further on, its
  // CBOARD field begins. The five asterisks fill that field exactly, so nothing behind it moves.
  const std::size_t second_board = table.find("B ") + 60;
  table.replace(second_board, 5, "*****");
  c.fake.fs.put(kFiles.table, table);
  const std::string index = *c.fake.fs.get(kFiles.index);
  c.fake.fs.put(kMareas, "old");
  c.areas({"A", "B"});
  EXPECT_EQ(c.run(), 5);
  EXPECT_TRUE(c.shown("! Runtime error detected, see file /opt/korvalin/KORVALIN.ERR"));
  // Stops the test here when there is no report, since the next line uses the result of get()
  // without a check.
  ASSERT_TRUE(c.fake.fs.has("/opt/korvalin/KORVALIN.ERR"));
  const std::string report = *c.fake.fs.get("/opt/korvalin/KORVALIN.ERR");
  EXPECT_NE(report.find("record_2:_CBOARD_is_not_a_number"), std::string::npos) << report;
  EXPECT_EQ(*c.fake.fs.get(kFiles.table), table);
  EXPECT_EQ(*c.fake.fs.get(kFiles.index), index);
  EXPECT_EQ(*c.fake.fs.get(kMareas), "old");
}

TEST(ConversionRun, WithoutAProgramDirectoryBoardNumbersAreNotKeptSomewhereElse) {
  // No /proc and no program file to be found from the command line.
  Conversion keep("KEEPBOARDNUMBERS=YES\r\n");
  keep.fake.info.program = "";
  keep.areas({"A"});
  keep.fake.fs.put(kMareas, "old");
  EXPECT_EQ(keep.run(), 5);
  const std::vector<std::string>& lines = keep.fake.terminal.lines;
  const auto at =
      std::find(lines.begin(), lines.end(), "! Cannot find the program directory, exiting...");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "! Operation failed!");
  EXPECT_EQ(*keep.fake.fs.get(kMareas), "old");
  // A bare file name would mean that the database had been put in the current directory instead.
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
  EXPECT_TRUE(elsewhere.fake.fs.has("/VAR/LIB/BBS/AREAS.FDD"));
}

}  // namespace

namespace {

TEST(ConversionRun, ABreakKeyFailsTheRunOnlyUntilMareasDatHasTakenTheOldFilesPlace) {
  // Each call builds the same starting state, so the messages counted in one run hold for the
  // later ones.
  const auto fresh = [] {
    auto c = std::make_unique<Conversion>("");
    c->areas({"A", "B"});
    c->fake.fs.put(kMareas, "old");
    return c;
  };
  // Every message looks at the keyboard once: the break key at each of them in turn.
  std::size_t messages = 0;
  {
    auto c = fresh();
    ASSERT_EQ(c->run(), 0);
    messages = c->fake.terminal.lines.size() - 4;  // after the banner
  }
  int successes = 0;
  // Tries the break key at the last four messages, around the moment when the new file takes the
  // old one's place. Three of these runs must fail with the old file intact and one must succeed.
  for (std::size_t k = messages - 3; k <= messages; ++k) {
    SCOPED_TRACE(k);
    auto c = fresh();
    c->fake.keys.press_after(static_cast<int>(k), platform::kAltC);
    const int code = c->run();
    // The old content is no valid record file, so any difference from it means that the
    // replacement took place.
    const bool replaced = *c->fake.fs.get(kMareas) != "old";
    EXPECT_EQ(code == 0, replaced) << "the exit code says whether MAREAS.DAT was replaced";
    if (code == 0) {
      ++successes;
      EXPECT_FALSE(c->shown("! Ctrl-Break detected, aborting..."));
      // A search limited to position 0 tests for the start of the line; the rest of the line is
      // left open.
      EXPECT_EQ(c->fake.terminal.lines.back().rfind("+ Korvalin active for ", 0), 0u);
    }
  }
  EXPECT_EQ(successes, 1) << "a break at the closing line comes after the commit";
}

}  // namespace

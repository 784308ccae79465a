// Adopting the board numbers of an existing MAREAS.DAT into a new area database, in whole runs
// on the fakes.
#include "concord/adoption.h"

#include <algorithm>

#include "concord/conversion_run.h"
#include "concord/fillers.h"
#include "support/mareas_file.h"

namespace {

using concord_test::Conversion;
using concord_test::kFiles;
using concord_test::kMareas;
using concord_test::no_area;
using concord_test::StoredArea;
using concord_test::Tags;
using Stored = std::vector<StoredArea>;

// Compared with whole lines on the terminal, so the wording and the path must match exactly what
// the run prints.
const std::string kAdopting =
    "+ Adopting board numbers from Concord area-configuration /bbs/concord/MAREAS.DAT";
// Ends in a colon and a blank because the tests append the reason to it.
const std::string kCannot = "! Cannot adopt board numbers from /bbs/concord/MAREAS.DAT: ";

area::AreaEntry area(const std::string& tag) {
  area::AreaEntry e;
  e.TAG = tag;
  e.COMMENT = tag + " by hand";
  return e;
}

// A directory is no area but still takes up a record, so the areas after it keep the board numbers
// that their place in the file gives them.
area::AreaEntry directory(const std::string& name) {
  area::AreaEntry e = area(name);
  e.ISDIR = true;
  e.OPENSDIR = 1;
  return e;
}

// Only a view: the string has to outlive the span. In moved() both files are references that stay
// valid for the whole call.
std::span<const std::uint8_t> bytes(const std::string& file) {
  return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

// The areas that changed boards between two files, as the run's comparison counts them.
std::size_t moved(const std::string& old_file, const std::string& new_file) {
  // The old file has to be in the store before the new one is matched, since the matcher looks up
  // each new record's tag there. Only areas found in both files on different boards are counted,
  // so new and gone areas do not raise the result.
  concord::AreaStore old;
  old.scan(bytes(old_file));
  concord::AreaMatcher matcher(old);
  matcher.add(bytes(new_file));
  return matcher.finish().moved.size();
}

// The position of each line among the shown ones; fails the test for a line not shown.
std::vector<std::ptrdiff_t> positions(const Conversion& c, const std::vector<std::string>& lines) {
  std::vector<std::ptrdiff_t> out;
  const std::vector<std::string>& shown = c.fake.terminal.lines;
  for (const std::string& line : lines) {
    // Finds the first occurrence. A line that is missing fails the expectation but does not stop
    // the loop, so the lines after it are still looked up; its position is then the number of
    // lines shown.
    const auto at = std::find(shown.begin(), shown.end(), line);
    EXPECT_NE(at, shown.end()) << line;
    out.push_back(at - shown.begin());
  }
  return out;
}

TEST(Adoption, AHandMadeBoardListKeepsEveryBoardTodayAndOnLaterRuns) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  // The place in the file is the board number: LOCAL.CHAT is 1, the directory 2, fido.sysop 3,
  // NETMAIL 4, the reserved record 5, GONE.AREA 6 and ZONE2.NEWS 7. Five of the seven records are
  // areas, hence the five adopted numbers.
  const std::string old_file = support::mareas_file(
      {area("LOCAL.CHAT"), directory("Echomail"), area("fido.sysop"), area("NETMAIL"),
       concord::reserved_for_area(), area("GONE.AREA"), area("ZONE2.NEWS")});
  c.fake.fs.put(kMareas, old_file);
  c.areas({"NETMAIL", "FIDO.SYSOP", "NEW.AREA", "ZONE2.NEWS", "LOCAL.CHAT"});

  ASSERT_EQ(c.run({"--adopt", "/NOWAIT"}), 0);
  // Boards 2, 5 and 6 have no area in FMail and become fillers, which hold the later areas in
  // place. NEW.AREA goes behind the last board, to 8, and does not fill one of the gaps.
  const Tags kept = {"LOCAL.CHAT", no_area(2), "FIDO.SYSOP", "NETMAIL",
                     no_area(5),   no_area(6), "ZONE2.NEWS", "NEW.AREA"};
  EXPECT_EQ(c.board_tags(), kept);
  EXPECT_EQ(moved(old_file, *c.fake.fs.get(kMareas)), 0u);
  EXPECT_TRUE(
      c.shown("+ Compared with the old Concord area-configuration: 4 areas on the same "
              "board, 0 moved, 1 new, 1 gone"));
  // The old file is announced before the database is created, and the numbers are adopted before
  // the areas are converted, because the conversion takes the boards from the database.
  const std::vector<std::ptrdiff_t> order =
      positions(c, {kAdopting, "+ Creating calls database", "- Adopted 5 board numbers",
                    "- Converting areas already present in database"});
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  // The area gone from FMail keeps its adopted record, as any area that leaves does.
  EXPECT_EQ(c.stored(), (Stored{{"LOCAL.CHAT", 1, true},
                                {"FIDO.SYSOP", 3, true},
                                {"NETMAIL", 4, true},
                                {"GONE.AREA", 6, false},
                                {"ZONE2.NEWS", 7, true},
                                {"NEW.AREA", 8, true}}));

  // From now on the database holds the numbers, whatever order FMail lists the areas in.
  c.areas({"FIDO.SYSOP", "LOCAL.CHAT", "NETMAIL", "NEW.AREA", "ZONE2.NEWS"});
  // Copied before the second run, which writes MAREAS.DAT again; without the copy there would be
  // nothing left to compare the new file with.
  const std::string adopted = *c.fake.fs.get(kMareas);
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.board_tags(), kept);
  EXPECT_EQ(moved(adopted, *c.fake.fs.get(kMareas)), 0u);
  EXPECT_FALSE(c.shown("- Adopted 5 board numbers"));
}

TEST(Adoption, RefusalsEndWithFiveAndWriteNothing) {
  const std::string two_areas = support::mareas_file({area("A"), area("B")});
  struct Case {
    const char* what;
    std::string settings;
    // An empty string means a file of zero bytes, which is refused because it holds no area. An
    // empty optional would mean no file, which is not refused but handled as a first run.
    std::optional<std::string> old_file;
    bool database;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {.what = "board numbers not kept",
       .settings = "",
       .old_file = two_areas,
       .database = false,
       .said = {"! --adopt needs KEEPBOARDNUMBERS and no area database yet"}},
      {.what = "a database already there",
       .settings = "KEEPBOARDNUMBERS=YES\r\n",
       .old_file = two_areas,
       .database = true,
       .said = {"! --adopt needs KEEPBOARDNUMBERS and no area database yet"}},
      {.what = "a record cut short",
       .settings = "KEEPBOARDNUMBERS=YES\r\n",
       .old_file = two_areas + "CUT",
       .database = false,
       .said = {kAdopting, kCannot + "it is not a whole number of 405-byte records"}},
      {.what = "only fillers and directories",
       .settings = "KEEPBOARDNUMBERS=YES\r\n",
       .old_file = support::mareas_file(
           {directory("Echomail"), concord::no_area_defined(2), concord::reserved_for_area()}),
       .database = false,
       .said = {kAdopting, kCannot + "it holds no area"}},
      {.what = "an empty file",
       .settings = "KEEPBOARDNUMBERS=YES\r\n",
       .old_file = "",
       .database = false,
       .said = {kAdopting, kCannot + "it holds no area"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Conversion c(k.settings);
    c.areas({"A", "B", "C"});
    if (k.old_file) c.fake.fs.put(kMareas, *k.old_file);
    // This database gives B board 1 while the old file has it on board 2, so a run that adopted in
    // spite of it would change the table.
    if (k.database) c.database({{"B", 1, true}});
    c.fake.fs.put("KORVALIN.INI", "");  // run() writes it again: present before and after
    const auto files_before = c.fake.fs.paths();
    // Empty when the case has no database, so the comparison after the run also fails if a table
    // has appeared.
    const auto table_before = c.fake.fs.get(kFiles.table);

    EXPECT_EQ(c.run({"--adopt", "/NOWAIT"}), 5);
    const std::vector<std::ptrdiff_t> order = positions(c, k.said);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(c.fake.fs.paths(), files_before) << "no database, no temporary file";
    EXPECT_EQ(c.fake.fs.get(kMareas), k.old_file);
    EXPECT_EQ(c.fake.fs.get(kFiles.table), table_before);
    EXPECT_FALSE(c.shown("+ Creating calls database"));
  }
}

TEST(Adoption, AnOldFileThatCannotBeReadSaysWhyAndWritesNothing) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.areas({"A"});
  const std::string old_file = support::mareas_file({area("A")});
  c.fake.fs.put(kMareas, old_file);
  // The file exists and only reading it fails, so the run has to refuse here and may not go on as
  // if there were no old file.
  c.fake.faults.fail(support::FaultyFileSystem::Call::kRead, kMareas);
  EXPECT_EQ(c.run({"--adopt", "/NOWAIT"}), 5);
  const std::vector<std::ptrdiff_t> at =
      positions(c, {kCannot + "it cannot be read",
                    "- Cause: " + platform::cause_text(support::FaultyFileSystem::kIoError),
                    "- Closing Concord area-configuration /bbs/concord/MAREAS.DAT"});
  // The cause has to stand directly below the message it explains, so the positions are compared
  // exactly and not just for their order.
  EXPECT_EQ(at[1], at[0] + 1);
  EXPECT_EQ(at[2], at[1] + 1);
  EXPECT_EQ(*c.fake.fs.get(kMareas), old_file);
  EXPECT_FALSE(c.fake.fs.has(kFiles.table));
}

// A disk that fills up after the boards were adopted keeps the old MAREAS.DAT and writes the
// database back with what it learnt, so the next run, without --adopt, keeps the boards.
TEST(Adoption, AFailedWriteAfterwardsLeavesTheAdoptedBoardsForTheNextRun) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\nRESERVEAREAS=10\r\n");
  const std::string old_file = support::mareas_file({area("B"), area("A")});
  c.fake.fs.put(kMareas, old_file);
  c.areas({"A", "B"});
  // Leaves room for one whole record of 405 bytes and 100 bytes of the second, so the write breaks
  // off in the middle of a record.
  c.fake.fs.cut_writes_after(kMareas, 405 + 100);
  EXPECT_EQ(c.run({"--adopt", "/NOWAIT"}), 5);
  EXPECT_EQ(*c.fake.fs.get(kMareas), old_file);
  // The boards are those of the old file, B before A, although FMail lists A first. Both flags are
  // set because the conversion was done before the write failed.
  EXPECT_EQ(c.stored(), (Stored{{"B", 1, true}, {"A", 2, true}}));

  // 1 << 20 is 1,048,576 bytes, far more than the ten records of 405 bytes that the run writes, so
  // the limit no longer matters.
  c.fake.fs.cut_writes_after(kMareas, 1 << 20);
  EXPECT_EQ(c.run({"--adopt", "/NOWAIT"}), 5) << "the database is there now";
  EXPECT_EQ(*c.fake.fs.get(kMareas), old_file);
  ASSERT_EQ(c.run(), 0);
  // RESERVEAREAS=10 fills the list up to ten records: two areas and eight reserved ones.
  Tags kept = {"B", "A"};
  kept.resize(10, "Reserved for an area");
  EXPECT_EQ(c.board_tags(), kept);
}

TEST(Adoption, ADryRunShowsTheAdoptionAndWritesNothing) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.fake.fs.put(kMareas, support::mareas_file({area("B"), area("GONE"), area("A")}));
  c.areas({"A", "B", "C"});
  // Has to come before the snapshot, or the configuration files would count as something the dry
  // run wrote.
  c.write_configuration();
  const auto before = c.files();
  EXPECT_EQ(c.convert({.dry_run = true, .adopt = true}), 1) << "the records would differ";
  const std::vector<std::ptrdiff_t> order = positions(
      c, {kAdopting, "- Adopted 3 board numbers",
          "+ Compared with the old Concord area-configuration: 2 areas on the same board, 0 "
          "moved, 1 new, 1 gone",
          "+ Dry run: nothing was written"});
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(c.files(), before);

  // The real run on the same files also shows that the dry run left no database behind, since
  // adoption is refused once there is one.
  EXPECT_EQ(c.convert({.adopt = true}), 0);
  // GONE held board 2, which becomes a filler so that A stays on 3; C is new and follows on 4.
  EXPECT_EQ(c.board_tags(), (Tags{"B", no_area(2), "A", "C"}));
}

TEST(Adoption, WithoutAnOldFileTheRunIsAFirstRun) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  // With no numbers to adopt, the boards follow the order in which FMail lists the areas, so B
  // gets 1 and A gets 2.
  c.areas({"B", "A"});
  ASSERT_EQ(c.run({"--adopt", "/NOWAIT"}), 0);
  EXPECT_TRUE(c.shown(
      "? No Concord area-configuration /bbs/concord/MAREAS.DAT to adopt board numbers from"));
  EXPECT_FALSE(c.shown(kAdopting));
  EXPECT_EQ(c.board_tags(), (Tags{"B", "A"}));
  EXPECT_EQ(c.stored(), (Stored{{"B", 1, true}, {"A", 2, true}}));
}

// A tag held twice keeps both boards while FMail has it twice; once FMail has it once, the
// first board keeps it.
TEST(Adoption, DuplicateTagsPairInOrderOfOccurrence) {
  // DUP is on boards 1 and 3, A on 2 and B on 4.
  const std::string old_file =
      support::mareas_file({area("DUP"), area("A"), area("DUP"), area("B")});
  struct Case {
    Tags fmail;
    Tags boards;
  };
  // In the second case the only DUP takes the first adopted number, board 1, and board 3 turns
  // into a filler, which keeps B on 4.
  const Case cases[] = {
      {{"A", "DUP", "B", "DUP"}, {"DUP", "A", "DUP", "B"}},
      {{"B", "DUP", "A"}, {"DUP", "A", no_area(3), "B"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fmail.size());
    Conversion c("KEEPBOARDNUMBERS=YES\r\n");
    c.fake.fs.put(kMareas, old_file);
    c.areas(k.fmail);
    ASSERT_EQ(c.run({"--adopt", "/NOWAIT"}), 0);
    // The count comes from the old file, so it is four even when FMail lists only three areas.
    EXPECT_TRUE(c.shown("- Adopted 4 board numbers"));
    EXPECT_EQ(c.board_tags(), k.boards);
    EXPECT_EQ(moved(old_file, *c.fake.fs.get(kMareas)), 0u);
  }
}

// Boards that the directory section now covers cannot be kept: those areas move to the end, the
// others stay.
TEST(Adoption, BoardsTheDirectorySectionNowCoversMoveToTheEnd) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\nSTRUCTURED=YES\r\n");  // one group: two records
  const std::string old_file = support::mareas_file({area("A"), area("B"), area("C")});
  c.fake.fs.put(kMareas, old_file);
  c.areas({"A", "B", "C"});
  ASSERT_EQ(c.run({"--adopt", "/NOWAIT"}), 0);
  EXPECT_TRUE(c.shown("? Cannot set area A for board 1, already in use"));
  EXPECT_TRUE(c.shown("? Cannot set area B for board 2, already in use"));
  // The two directory records take boards 1 and 2. C keeps 3, and A and B follow on 4 and 5 in
  // their old order.
  EXPECT_EQ(c.board_tags(), (Tags{"Local areas", "Parent", "C", "A", "B"}));
  EXPECT_EQ(moved(old_file, *c.fake.fs.get(kMareas)), 2u);
  // The adopted records of A and B are not changed to the new boards. They stay with the flag
  // cleared, and a second record for each is appended, so both tags are stored twice.
  EXPECT_EQ(
      c.stored(),
      (Stored{{"A", 1, false}, {"B", 2, false}, {"C", 3, true}, {"A", 4, true}, {"B", 5, true}}));
}

}  // namespace

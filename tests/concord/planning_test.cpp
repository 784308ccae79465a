/*
 * Runs concord::plan_structure on small area lists and checks the layout it returns, the INDIR it
 * writes into the areas and the messages it reports. Groups get directory numbers in the order the
 * areas first meet them; the sort then moves them without renumbering, so a number stays a valid
 * link from INDIR to OPENSDIR. Each group yields two neighbouring entries, its directory and the
 * parent entry inside it. The last test carries a parent entry on through build_record and
 * parse_record.
 */
#include "concord/planning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area/area_list.h"
#include "concord/mareas_reader.h"
#include "concord/record_writer.h"
#include "support/run_fixture.h"

namespace {

using concord::GroupRecord;
using support::PlainRun;

// Only security[0] gets a level, and the expected minimums below come from that level. GROUPNO 0
// marks a netmail area whose group is looked up by AKANO; other numbers pick the echo group, so
// area(2, 1, 40) belongs to echo_group(2).
area::AreaEntry area(area::GroupRef groupno, std::uint32_t akano, std::uint32_t security1) {
  area::AreaEntry e;
  e.TAG = e.COMMENT = "AREA";
  e.GROUPNO = groupno;
  e.AKANO = akano;
  e.security[0].level = security1;
  e.ATTRIBUTES = 33;
  return e;
}

config::Settings structured(bool sort = true) {
  config::Settings s;
  s.STRUCTURED = true;
  s.SORTDIR = sort;
  return s;
}

// Order counts, since entries are compared index by index. The size check leaves this helper on a
// mismatch, which keeps the loop from indexing past the end of got; the calling test still runs
// on.
void expect_groups(const std::vector<GroupRecord>& got, const std::vector<GroupRecord>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "group " << i);
    EXPECT_EQ(got[i].CGROUP, want[i].CGROUP);
    EXPECT_EQ(got[i].GROUPNAME, want[i].GROUPNAME);
    EXPECT_EQ(got[i].MINSEC, want[i].MINSEC);
    EXPECT_EQ(got[i].DIRNO, want[i].DIRNO);
  }
}

// Every field of a directory or parent entry; the ones not named here are empty or 0.
void expect_dir_entry(const area::AreaEntry& e, const std::string& name, const std::string& group,
                      std::uint32_t security, std::uint32_t indir, std::uint32_t opens_dir) {
  EXPECT_EQ(e.TAG, name);
  EXPECT_EQ(e.COMMENT, name);
  EXPECT_EQ(e.QWKDESC, " ");
  EXPECT_EQ(e.CGROUP, group);
  EXPECT_EQ(e.security[0].level, security);
  EXPECT_EQ(e.security[1].level, security);
  EXPECT_EQ(e.security[2].level, security);
  EXPECT_EQ(e.INDIR, indir);
  EXPECT_EQ(e.OPENSDIR, opens_dir);
  EXPECT_TRUE(e.ISDIR);
  EXPECT_TRUE(e.ACTIVE);
  EXPECT_EQ(e.BASEPATH, "");
  EXPECT_EQ(e.ORIGIN, "");
  for (const area::SecurityBlock& block : e.security) {
    EXPECT_EQ(block.flags_on, 0u);
    EXPECT_EQ(block.flags_off, 0u);
  }
  // Gathered so that a failure names its place in this list: "numeric 5" is ATTRIBUTES, counted
  // from 0.
  const std::uint32_t zeros[] = {e.BLOCKBYTE,  e.TYPE,       e.BASEKIND,   e.BOARD,
                                 e.MAPPEDBYTE, e.ATTRIBUTES, e.COPIEDBYTE, e.BITCLASS,
                                 e.VALUEA,     e.VALUEB,     e.VALUEC,     e.AKANO};
  for (std::size_t i = 0; i < std::size(zeros); ++i) EXPECT_EQ(zeros[i], 0u) << "numeric " << i;
}

// Two netmail boards in group NET, then areas of echo groups A and B that both map to ECH.
struct PlanningSharedGroups : testing::Test {
  PlanningSharedGroups() {
    groups.net_group(1) = {"Netmail AKA 0", "NET"};
    groups.net_group(2) = {"Netmail AKA 1", "NET"};
    groups.echo_group(1) = {"Echomail first", "ECH"};
    groups.echo_group(2) = {"Echomail second", "ECH "};  // trailing blank: the same string
    // The lowest level is 50 for NET, from 100 and 50, and 40 for ECH, from 40, 60 and 80. Group 2
    // comes before group 1 here, so its name and its spelling with the blank are the ones kept.
    areas = {area(0, 1, 100), area(0, 2, 50), area(2, 1, 40), area(1, 1, 60), area(2, 1, 80)};
  }
  PlainRun r;
  config::GroupTables groups;
  area::AreaList areas;
};

TEST_F(PlanningSharedGroups, SortedDirectoriesKeepTheNumbersOfFirstMeeting) {
  const concord::DirectoryLayout plan = concord::plan_structure(r.run, areas, groups, structured());
  const std::vector<std::string> messages = {
      "+ Examining areas and groups for structured configuration",
      "- Creating group list",
      "- Adding group <NET>: Netmail AKA 0 to grouplist",
      "- Adding group <ECH >: Echomail second to grouplist",
      "- Examining security for group <NET>: Netmail AKA 0",
      "- Examining security for group <ECH >: Echomail second",
      "- Sorting directory entries",
      "- Adding directory entries to internal area-list",
  };
  EXPECT_EQ(r.lines(), messages);
  expect_groups(plan.groups, {{"ECH ", "Echomail second", 40, 2}, {"NET", "Netmail AKA 0", 50, 1}});
  std::vector<std::uint32_t> indirs;
  for (const auto& a : areas) indirs.push_back(a.INDIR);
  // The call writes these into the areas passed in. They are DIRNO values, not positions in the
  // sorted list, so the third area has 2 although its directory now stands first.
  EXPECT_EQ(indirs, (std::vector<std::uint32_t>{1, 1, 2, 2, 2}));
  ASSERT_EQ(plan.directory_entries.size(), 4u);
  expect_dir_entry(plan.directory_entries[0], "Echomail second", "ECH ", 40, 0, 2);
  // The parent entry lies inside the directory, so its INDIR is the number the entry before it
  // opens, and its OPENSDIR 0 leads back to the top level, where the directories have INDIR 0.
  expect_dir_entry(plan.directory_entries[1], "Parent", "..", 40, 2, 0);
  expect_dir_entry(plan.directory_entries[2], "Netmail AKA 0", "NET", 50, 0, 1);
  expect_dir_entry(plan.directory_entries[3], "Parent", "..", 50, 1, 0);
}

TEST_F(PlanningSharedGroups, WithoutSortdirTheListKeepsTheOrderOfMeeting) {
  const concord::DirectoryLayout plan =
      concord::plan_structure(r.run, areas, groups, structured(false));
  expect_groups(plan.groups, {{"NET", "Netmail AKA 0", 50, 1}, {"ECH ", "Echomail second", 40, 2}});
  for (const std::string& m : r.lines()) EXPECT_NE(m, "- Sorting directory entries");
  ASSERT_EQ(plan.directory_entries.size(), 4u);
  EXPECT_EQ(plan.directory_entries[0].OPENSDIR, 1u);
  EXPECT_EQ(plan.directory_entries[2].OPENSDIR, 2u);
}

TEST_F(PlanningSharedGroups, DirgroupNamesEveryDirectoryButNotTheGroupList) {
  config::Settings s = structured();
  s.DIRGROUP = "DIR";
  s.PARENTDIRGROUP = "UP";
  const concord::DirectoryLayout plan = concord::plan_structure(r.run, areas, groups, s);
  ASSERT_EQ(plan.groups.size(), 2u);
  EXPECT_EQ(plan.groups[0].CGROUP, "ECH ");
  EXPECT_EQ(plan.groups[1].CGROUP, "NET");
  ASSERT_EQ(plan.directory_entries.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    // Directories stand at even indexes and their parents at odd ones, so the two settings
    // alternate.
    EXPECT_EQ(plan.directory_entries[i].CGROUP, i % 2 == 0 ? "DIR" : "UP");
  }
}

TEST(Planning, EmptyAreaListStillReportsItsSteps) {
  for (const bool sort : {true, false}) {
    SCOPED_TRACE(sort);
    PlainRun r;
    area::AreaList areas;
    const concord::DirectoryLayout plan =
        concord::plan_structure(r.run, areas, {}, structured(sort));
    std::vector<std::string> want = {"+ Examining areas and groups for structured configuration",
                                     "- Creating group list"};
    // With no areas there is no group to report, but the sort is still announced when SORTDIR is
    // set.
    if (sort) want.push_back("- Sorting directory entries");
    want.push_back("- Adding directory entries to internal area-list");
    EXPECT_EQ(r.lines(), want);
    EXPECT_TRUE(plan.groups.empty());
    EXPECT_TRUE(plan.directory_entries.empty());
  }
}

TEST(Planning, MinimumSecurityIsCappedAt32767) {
  PlainRun r;
  config::GroupTables groups;
  groups.echo_group(1) = {"High", "HI"};
  groups.echo_group(2) = {"Low", "LO"};
  // HI sees only 40000 and 32768, both above the cap, and ends at 32767. LO sees 65535 and 32766;
  // the smaller one is under the cap and stays as it is.
  area::AreaList areas = {area(1, 1, 40000), area(2, 1, 65535), area(1, 1, 32768),
                          area(2, 1, 32766)};
  const concord::DirectoryLayout plan =
      concord::plan_structure(r.run, areas, groups, structured(false));
  expect_groups(plan.groups, {{"HI", "High", 32767, 1}, {"LO", "Low", 32766, 2}});
  EXPECT_EQ(plan.directory_entries[0].security[2].level, 32767u);
  EXPECT_EQ(plan.directory_entries[1].security[0].level, 32767u);
}

TEST(Planning, LastAkaBelongsToNetGroup32) {
  PlainRun r;
  config::GroupTables groups;
  groups.net_group(32) = {"Netmail AKA 31", "N31"};
  groups.net_group(31) = {"Netmail AKA 30", "N30"};
  // AKANO counts from 1, so 32 is the last AKA and reads net_group(32). The filled neighbour
  // net_group(31) would expose a lookup that is one too low.
  area::AreaList areas = {area(0, 32, 10)};
  const concord::DirectoryLayout plan = concord::plan_structure(r.run, areas, groups, structured());
  expect_groups(plan.groups, {{"N31", "Netmail AKA 31", 10, 1}});
}

// Names compare upper-cased, a..z only, by unsigned character code; equal names keep the order
// in which their groups were first met. All 26 groups take part: a short list would sort stably
// by luck.
TEST(Planning, SortIsByUpperCasedNameAndStable) {
  PlainRun r;
  config::GroupTables groups;
  // The last name is split after \x8E because a hex escape takes in every hex digit that follows,
  // and the letter a is one.
  const std::string names[] = {"beta",
                               "Zulu",
                               "\x84gypt",
                               "alpha",
                               "BETA",
                               "\x8E"
                               "a"};
  area::AreaList areas;
  for (int letter = 1; letter <= 26; ++letter) {
    // Names repeat every six letters, so group 7 is beta again. Each letter has one area, in
    // order, which makes its DIRNO equal to the letter's number.
    groups.echo_group(letter) = {names[(letter - 1) % 6], std::string(1, char('A' + letter - 1))};
    areas.push_back(area(letter, 1, 10));
  }
  const concord::DirectoryLayout plan = concord::plan_structure(r.run, areas, groups, structured());
  std::vector<std::uint32_t> dirnos;
  for (const auto& g : plan.groups) dirnos.push_back(g.DIRNO);
  // beta and BETA are equal once upper-cased, so 1, 5, 7, 11 interleave in meeting order. Folding
  // 0x84 to 0x8E would make name 3 sort after name 6, because G follows A in the second place.
  const std::vector<std::uint32_t> want = {
      4, 10, 16, 22,                      // alpha
      1, 5,  7,  11, 13, 17, 19, 23, 25,  // beta, BETA, beta, ...
      2, 8,  14, 20, 26,                  // Zulu
      3, 9,  15, 21,                      // 0x84: not upper-cased, after the letters
      6, 12, 18, 24};                     // 0x8E
  EXPECT_EQ(dirnos, want);
}

TEST(Planning, LongParentNameIsCarriedInFullAndCutInTheRecord) {
  PlainRun r;
  config::GroupTables groups;
  groups.echo_group(1) = {"Only", "ONE"};
  config::Settings s = structured();
  // 70 characters in two runs: the record's 60 hold all 50 of p and the first 10 of q, so a cut at
  // the wrong end or length shows.
  s.PARENTDIRNAME = std::string(50, 'p') + std::string(20, 'q');
  area::AreaList areas = {area(1, 1, 5)};
  const concord::DirectoryLayout plan = concord::plan_structure(r.run, areas, groups, s);
  ASSERT_EQ(plan.directory_entries.size(), 2u);
  const area::AreaEntry& parent = plan.directory_entries[1];
  EXPECT_EQ(parent.TAG, s.PARENTDIRNAME);
  EXPECT_EQ(parent.COMMENT, s.PARENTDIRNAME);

  const concord::MareasRecord rec = concord::parse_record(concord::build_record(parent, s, groups));
  EXPECT_EQ(rec.name.length, 60);
  EXPECT_EQ(rec.name.text, s.PARENTDIRNAME.substr(0, 60));
  EXPECT_EQ(rec.TAG.text, s.PARENTDIRNAME.substr(0, 60));
  // 0x200 marks a directory and 1 an active entry; the writer adds both to ATTRIBUTES of 0.
  EXPECT_EQ(rec.flags, 0x201u);
  EXPECT_EQ(rec.group.text, "..");
  EXPECT_EQ(rec.INDIR, 1u);
  EXPECT_EQ(rec.OPENSDIR, 0u);
}

}  // namespace

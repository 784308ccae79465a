/*
 * Checks the planning of board numbers as plain data: area tags, directory entries, stored rows
 * and settings go in, and a list of steps comes out, with no file or terminal involved. The
 * directory section is planned first, and the number of records it takes is handed to the area
 * section, which numbers its boards after them. carry_out plays the steps back into an Outcome
 * that the table of cases compares, and on the way checks that the boards run on from 1 without a
 * gap. The later tests read the steps themselves, for their order, for stopping early, for the
 * highest board the database holds and for very large reserves.
 */
#include "concord/board_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "area/area_list.h"

namespace {

using concord::BoardSteps;
using concord::PlanStep;
using concord::StoredBoard;
using Texts = std::vector<std::string>;

// The order of the tags is kept, because steps refer to an area or a directory record by its index
// in this list.
area::AreaList entries(const Texts& tags) {
  area::AreaList list;
  for (const std::string& tag : tags) {
    area::AreaEntry e;
    e.TAG = e.COMMENT = tag;
    list.push_back(e);
  }
  return list;
}

// What a plan does, in the terms a user sees: the TAG of every board in order (a run of equal
// tags as "TAG xN"), the reported messages in order, and the database changes.
struct Outcome {
  Texts boards;
  Texts messages;
  // Indexes into the rows given to the plan, in the order in which the areas are written, so by
  // board and not by place in the area list.
  std::vector<std::size_t> converted_rows;
  std::vector<StoredBoard> appended;
};

// Runs of equal tags collapse to "TAG xN".
struct BoardList {
  void add(const std::string& tag) {
    // The comparison uses `last`, not out.back(), because the entry may already carry a count:
    // adding A three times gives "A", then "A x2", then "A x3". The test for an empty list keeps a
    // first tag that is itself empty from reaching back().
    if (!out.empty() && tag == last) {
      out.back() = tag + " x" + std::to_string(++run);
      return;
    }
    last = tag;
    run = 1;
    out.push_back(tag);
  }
  Texts out;
  std::string last;
  std::size_t run = 0;
};

// The plan over rows held in a list.
BoardSteps plan_over(const area::AreaList& areas, std::size_t directory_records,
                     const std::vector<StoredBoard>& rows, const config::Settings& settings) {
  concord::StoredBoardList list(rows);
  return concord::plan_area_sections(areas, directory_records, list, settings);
}

Outcome carry_out(const Texts& area_tags, const Texts& directory_tags,
                  const std::vector<StoredBoard>& rows, const config::Settings& settings) {
  const area::AreaList areas = entries(area_tags);
  const area::AreaList dirs = entries(directory_tags);
  // Directory steps index `dirs` and area steps index `areas`. Both kinds can stand in one plan
  // because the step's kind tells which list is meant.
  BoardSteps plan = concord::plan_directory_section(dirs, settings);
  const std::size_t directory_records = [&] {
    std::size_t n = 0;
    // A filler step stands for s.count records and each other step for one, so the directory plan
    // may hold nothing but writes. Three groups with DIRRESERVE 20 give 6 + 14 = 20 records, and
    // the first area goes on board 21.
    for (const PlanStep& s : plan) n += s.kind == PlanStep::Kind::kWriteFillers ? s.count : 1;
    return n;
  }();
  for (PlanStep& s : plan_over(areas, directory_records, rows, settings))
    plan.push_back(std::move(s));

  Outcome out;
  BoardList boards;
  // The last board written so far. Each write must name the board that follows it, so a skipped or
  // repeated number fails here even if the list of tags looks right.
  std::size_t written = 0;
  for (const PlanStep& s : plan) {
    switch (s.kind) {
      case PlanStep::Kind::kSay:
        out.messages.push_back(s.text);
        break;
      case PlanStep::Kind::kWriteDirectory:
        EXPECT_EQ(s.board, ++written);
        boards.add(dirs[s.index].TAG);
        break;
      case PlanStep::Kind::kWriteArea:
        EXPECT_EQ(s.board, ++written);
        boards.add(areas[s.index].TAG);
        if (s.convert_row) out.converted_rows.push_back(*s.convert_row);
        if (s.append) out.appended.push_back(*s.append);
        break;
      case PlanStep::Kind::kWriteFillers:
        // A filler step names the first board of its run, so `written` is compared before it is
        // advanced; the loop then advances it once per filler. After 6 directory records, a step
        // of 14 fillers starts at board 7 and ends at 20.
        EXPECT_EQ(s.board, written + 1);
        for (std::uint64_t k = 0; k < s.count; ++k)
          boards.add(concord::filler_entry(s.filler, ++written).TAG);
        break;
      // These two write no board and have no place in Outcome. Where they stand among the other
      // steps is checked by the test of the step order below.
      case PlanStep::Kind::kResetFlags:
      case PlanStep::Kind::kCloseDatabase:
        break;
    }
  }
  out.boards = boards.out;
  return out;
}

// The arguments are the four settings the plan cases vary; the rest of the settings keep their
// defaults. For example, settings(true, 20, false, 4) means STRUCTURED, DIRRESERVE 20, stored
// numbers not kept and RESERVEAREAS 4.
config::Settings settings(bool structured, std::uint32_t dir_reserve, bool keep,
                          std::uint32_t reserve) {
  config::Settings s;
  s.STRUCTURED = structured;
  s.DIRRESERVE = dir_reserve;
  s.KEEPBOARDNUMBERS = keep;
  s.RESERVEAREAS = reserve;
  return s;
}

// The board number is part of the tag, so neighbouring gap fillers differ and BoardList does not
// fold them into one "xN" entry as it does with reserved boards.
std::string no_area(int board) { return "No area defined for board " + std::to_string(board); }

const Texts kKeepMessages = {
    "- Resetting area status in database", "- Converting areas already present in database",
    "- Converting areas not present in database", "- Creating reserved areas"};

// Every message of a KEEPBOARDNUMBERS plan, with the "already in use" ones where they belong.
Texts keep_messages(const Texts& in_use) {
  // Collisions come up while the stored areas are placed, so their messages belong after the
  // second fixed message and before the one about areas not present in the database.
  Texts all(kKeepMessages.begin(), kKeepMessages.begin() + 2);
  all.insert(all.end(), in_use.begin(), in_use.end());
  all.insert(all.end(), kKeepMessages.begin() + 2, kKeepMessages.end());
  return all;
}

TEST(BoardPlan, TheSectionsAndTheStoredBoardNumbers) {
  // Each group takes two records, itself and a "..", so three groups fill boards 1 to 6.
  const Texts three_groups = {"G1", "..", "G2", "..", "G3", ".."};
  const Texts areas120 = [] {
    Texts t;
    for (int i = 0; i < 120; ++i) t.push_back("A" + std::to_string(i));
    return t;
  }();
  struct Case {
    const char* what;
    // The defaults let a case name just what matters to it, but the fields left out are still
    // compared. A case without converted_rows or appended asserts that the plan changes no record.
    Texts areas = {};
    Texts directory_entries = {};
    config::Settings settings;
    std::vector<StoredBoard> rows = {};
    Texts boards = {};
    Texts messages = {};
    std::vector<std::size_t> converted_rows = {};
    std::vector<StoredBoard> appended = {};
  };
  const Case cases[] = {
      {.what = "plain: board k is the k-th area",
       .areas = {"A", "B", "C"},
       .settings = settings(false, 0, false, 0),
       .boards = {"A", "B", "C"},
       .messages = {"- Creating reserved areas"}},
      {.what = "three groups, DIRRESERVE 20: 14 directory fillers, first area on 21",
       .areas = {"A", "B"},
       .directory_entries = three_groups,
       .settings = settings(true, 20, false, 0),
       .boards = {"G1", "..", "G2", "..", "G3", "..", "Reserved for directory x14", "A", "B"},
       .messages = {"- Creating reserved areas"}},
      {.what = "three groups, DIRRESERVE 4: no filler, first area on 7",
       .areas = {"A"},
       .directory_entries = three_groups,
       .settings = settings(true, 4, false, 0),
       .boards = {"G1", "..", "G2", "..", "G3", "..", "A"},
       .messages = {"- Creating reserved areas"}},
      {.what = "DIRRESERVE without STRUCTURED does nothing",
       .areas = {"A"},
       .directory_entries = three_groups,
       .settings = settings(false, 20, false, 0),
       .boards = {"A"},
       .messages = {"- Creating reserved areas"}},
      {.what = "DIRRESERVE above 100 counts as 100",
       .areas = {"A"},
       .directory_entries = {"G1", ".."},
       .settings = settings(true, 250, false, 0),
       .boards = {"G1", "..", "Reserved for directory x98", "A"},
       .messages = {"- Creating reserved areas"}},
      {.what = "RESERVEAREAS 300 after 120 records: 180 fillers",
       .areas = areas120,
       .settings = settings(false, 0, false, 300),
       .boards =
           [&] {
             // 120 areas and a reserve of 300 records leave 180 fillers. They share one tag and so
             // fold into a single entry.
             Texts t = areas120;
             t.push_back("Reserved for an area x180");
             return t;
           }(),
       .messages = {"- Creating reserved areas"}},
      {.what = "RESERVEAREAS 100 after 120 records: none",
       .areas = areas120,
       .settings = settings(false, 0, false, 100),
       .boards = areas120,
       .messages = {"- Creating reserved areas"}},
      {.what = "A at 3 and B at 5 keep their boards, C is new",
       .areas = {"A", "B", "C"},
       .settings = settings(false, 0, true, 0),
       .rows = {{"A", 3}, {"B", 5}},
       .boards = {no_area(1), no_area(2), "A", no_area(4), "B", "C"},
       .messages = keep_messages({}),
       .converted_rows = {0, 1},
       .appended = {{"C", 6}}},
      {.what = "A removed: its board becomes a filler, its record is not converted",
       .areas = {"B", "C"},
       .settings = settings(false, 0, true, 0),
       .rows = {{"A", 3}, {"B", 5}},
       .boards = {no_area(1), no_area(2), no_area(3), no_area(4), "B", "C"},
       .messages = keep_messages({}),
       .converted_rows = {1},
       .appended = {{"C", 6}}},
      {.what = "a removed highest board goes to the next new area",
       .areas = {"A", "NEW"},
       .settings = settings(false, 0, true, 0),
       .rows = {{"A", 1}, {"B", 2}},
       .boards = {"A", "NEW"},
       .messages = keep_messages({}),
       .converted_rows = {0},
       .appended = {{"NEW", 2}}},
      {.what = "the directory section pushes colliding stored areas to new numbers",
       .areas = {"A", "B"},
       .directory_entries = {"G1", ".."},
       .settings = settings(true, 0, true, 0),
       .rows = {{"A", 1}, {"B", 2}},
       .boards = {"G1", "..", "A", "B"},
       .messages = keep_messages({"? Cannot set area A for board 1, already in use",
                                  "? Cannot set area B for board 2, already in use"}),
       .appended = {{"A", 3}, {"B", 4}}},
      {.what = "board 0 is always in use",
       .areas = {"A"},
       .settings = settings(false, 0, true, 0),
       .rows = {{"A", 0}},
       .boards = {"A"},
       .messages = keep_messages({"? Cannot set area A for board 0, already in use"}),
       .appended = {{"A", 1}}},
      {.what = "an empty database gives the plain order and learns every area",
       .areas = {"X", "Y"},
       .settings = settings(false, 0, true, 0),
       .boards = {"X", "Y"},
       .messages = keep_messages({}),
       .appended = {{"X", 1}, {"Y", 2}}},
      {.what = "tags match upper-cased and trimmed; stored tags are blank-padded",
       .areas = {"a", " LEAD"},
       .settings = settings(false, 0, true, 0),
       .rows = {{"A" + std::string(59, ' '), 1}, {"LEAD" + std::string(56, ' '), 2}},
       .boards = {"a", " LEAD"},
       .messages = keep_messages({}),
       .converted_rows = {0, 1}},
      {.what = "two entries of one tag pair with two records and no more",
       .areas = {"DUP", "OTHER", "DUP"},
       .settings = settings(false, 0, true, 0),
       .rows = {{"DUP", 1}, {"OTHER", 2}, {"DUP", 3}, {"DUP", 4}},
       .boards = {"DUP", "OTHER", "DUP"},
       .messages = keep_messages({}),
       .converted_rows = {0, 1, 2}},
      {.what = "stored areas and RESERVEAREAS together",
       .areas = {"A"},
       .settings = settings(false, 0, true, 4),
       .rows = {{"A", 2}},
       .boards = {no_area(1), "A", "Reserved for an area x2"},
       .messages = keep_messages({}),
       .converted_rows = {0}},
  };
  // Some cases worked through: DIRRESERVE 250 is cut to 100, so after two directory records 98
  // fillers follow and A lands on 101. With A stored on 2 and RESERVEAREAS 4, board 1 is a gap
  // filler and boards 3 and 4 are reserved. With DUP stored on 1, 3 and 4 but listed twice, rows 0
  // and 2 are paired and row 3 is left alone. When B on board 2 is no longer listed, nothing is
  // written for it, so NEW takes 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome got = carry_out(c.areas, c.directory_entries, c.rows, c.settings);
    EXPECT_EQ(got.boards, c.boards);
    EXPECT_EQ(got.messages, c.messages);
    EXPECT_EQ(got.converted_rows, c.converted_rows);
    EXPECT_EQ(got.appended, c.appended);
  }
}

// The order of steps is what the pass carries out, so a failed write stops the database changes
// and the messages exactly there.
TEST(BoardPlan, DatabaseChangesAndMessagesComeBetweenTheWritesInOrder) {
  const area::AreaList areas = entries({"B", "A", "C"});
  // One directory record holds board 1, so A cannot keep it. Board 2 becomes a filler, B stays on
  // 3, and A and C follow on 4 and 5. That makes five records, which already meets RESERVEAREAS 5,
  // so no filler follows the last message.
  const BoardSteps plan = plan_over(areas, 1, {{"A", 1}, {"B", 3}}, settings(true, 0, true, 5));
  Texts steps;
  for (const PlanStep& s : plan) {
    switch (s.kind) {
      case PlanStep::Kind::kSay:
        steps.push_back("say " + s.text);
        break;
      case PlanStep::Kind::kResetFlags:
        steps.push_back("reset");
        break;
      case PlanStep::Kind::kCloseDatabase:
        steps.push_back("close");
        break;
      case PlanStep::Kind::kWriteDirectory:
        steps.push_back("directory " + std::to_string(s.index));
        break;
      case PlanStep::Kind::kWriteArea:
        // Board, converted row and appended record go into one text because they belong to one
        // step: the database change is tied to the write of that same area.
        steps.push_back(
            "area " + areas[s.index].TAG + " on " + std::to_string(s.board) +
            (s.convert_row ? " converts row " + std::to_string(*s.convert_row) : "") +
            (s.append ? " appends " + s.append->AREATAG + "@" + std::to_string(s.append->CBOARD)
                      : ""));
        break;
      case PlanStep::Kind::kWriteFillers:
        // The tag shown is that of the first filler in the run; the count in front stands for the
        // others.
        steps.push_back(std::to_string(s.count) + " fillers from " + std::to_string(s.board) +
                        ": " + concord::filler_entry(s.filler, s.board).TAG);
        break;
    }
  }
  EXPECT_EQ(steps,
            (Texts{"say - Resetting area status in database", "reset",
                   "say - Converting areas already present in database",
                   "say ? Cannot set area A for board 1, already in use",
                   "1 fillers from 2: No area defined for board 2", "area B on 3 converts row 1",
                   "say - Converting areas not present in database", "area A on 4 appends A@4",
                   "area C on 5 appends C@5", "close", "say - Creating reserved areas"}));
}

// Handed on step by step, the plan is the same; a step refused (a record that could not be
// written) is the last one handed on.
TEST(BoardPlan, StepsHandedOnAsPlannedStopAtTheFirstRefused) {
  const area::AreaList areas = entries({"B", "A", "C"});
  const std::vector<StoredBoard> rows = {{"A", 1}, {"B", 3}};
  const config::Settings s = settings(true, 0, true, 5);
  // The plan collected as a whole is the yardstick for the runs below.
  const BoardSteps whole = plan_over(areas, 1, rows, s);
  // One list serves all the rounds, so planning, even when broken off, must leave it fit to be
  // planned over again. Pairings carried over from an earlier round would make a later one differ
  // from `whole`.
  concord::StoredBoardList list(rows);
  // `refused` is the index of the step that is turned down. The last round, with refused equal to
  // whole.size(), turns down none and is the one that must return true.
  for (std::size_t refused = 0; refused <= whole.size(); ++refused) {
    SCOPED_TRACE(refused);
    std::vector<PlanStep::Kind> taken;
    const bool all = concord::plan_area_sections(areas, 1, list, s, [&](const PlanStep& step) {
      // Before the push_back, taken.size() is the index of the step at hand. With refused at 3,
      // the fourth call returns false and exactly four steps have been taken.
      EXPECT_EQ(step.board, whole[taken.size()].board);
      taken.push_back(step.kind);
      return taken.size() != refused + 1;
    });
    EXPECT_EQ(all, refused == whole.size());
    ASSERT_EQ(taken.size(), std::min(refused + 1, whole.size()));
    for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], whole[i].kind);
  }
}

TEST(BoardPlan, BoardsAboveWhatTheDatabaseHoldsAreWrittenButNotStored) {
  const area::AreaList areas = entries({"OLD", "A", "B", "C"});
  // 99997 records come first, so OLD keeps 99998 and A gets 99999, the highest board that is
  // stored. B and C go on to 100000 and 100001: they are still written, but without a record to
  // append.
  const BoardSteps plan = plan_over(areas, 99997, {{"OLD", 99998}}, settings(true, 0, true, 0));
  Texts steps;
  for (const PlanStep& s : plan) {
    // Of the messages, just the warnings are kept. In the expected list each one stands directly
    // before the write of the area it speaks of.
    if (s.kind == PlanStep::Kind::kSay && s.text[0] == '?') steps.push_back(s.text);
    if (s.kind != PlanStep::Kind::kWriteArea) continue;
    steps.push_back(
        areas[s.index].TAG + " on " + std::to_string(s.board) +
        (s.append ? " appends " + s.append->AREATAG + "@" + std::to_string(s.append->CBOARD) : "") +
        (s.convert_row ? " converts" : ""));
  }
  EXPECT_EQ(steps, (Texts{"OLD on 99998 converts", "A on 99999 appends A@99999",
                          "? Board 100000 of area B is above 99999 and is not kept in the database",
                          "B on 100000",
                          "? Board 100001 of area C is above 99999 and is not kept in the database",
                          "C on 100001"}));
}

TEST(BoardPlan, AHugeReserveIsOneStep) {
  // With neither areas nor directory records, the plan is the message and a single filler step
  // that starts at board 1. One step per filler would mean four billion entries in memory.
  const BoardSteps plan = plan_over({}, 0, {}, settings(false, 0, false, 4000000000u));
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[1].kind, PlanStep::Kind::kWriteFillers);
  EXPECT_EQ(plan[1].board, 1u);
  EXPECT_EQ(plan[1].count, 4000000000u);
}

}  // namespace

#include "concord/board_plan.h"

#include <algorithm>

#include "area/area_list.h"
#include "concord/area_matching.h"
#include "concord/fillers.h"
#include "concord/keyed_positions.h"

namespace concord {
namespace {

// The steps as they are planned, handed on one step behind: a step is complete once the next
// one begins (or the plan ends), since the planner fills in a step after making it.
class StepOut {
 public:
  explicit StepOut(const TakeStep& take) : take_(take) {}
  PlanStep& emplace_back() {
    hand_on();
    pending_ = PlanStep();
    has_pending_ = true;
    return pending_;
  }
  void push_back(PlanStep step) { emplace_back() = std::move(step); }
  // Hands the last step on; false once a step was refused.
  bool finish() {
    hand_on();
    return !stopped_;
  }

 private:
  void hand_on() {
    if (has_pending_ && !stopped_ && !take_(pending_)) stopped_ = true;
    has_pending_ = false;
  }
  const TakeStep& take_;
  PlanStep pending_;
  bool has_pending_ = false;
  bool stopped_ = false;
};

PlanStep say(std::string text) {
  PlanStep step;
  step.kind = PlanStep::Kind::kSay;
  step.text = std::move(text);
  return step;
}

PlanStep marker(PlanStep::Kind kind) {
  PlanStep step;
  step.kind = kind;
  return step;
}

// Plans one record of an entry on the next board.
PlanStep& write(StepOut& plan, PlanStep::Kind kind, std::size_t index, std::uint64_t& written) {
  PlanStep& step = plan.emplace_back();
  step.kind = kind;
  step.index = index;
  step.board = ++written;
  return step;
}

// Plans fillers on the next boards until `written` reaches `until`.
void fill(StepOut& plan, Filler filler, std::uint64_t& written, std::uint64_t until) {
  if (written >= until) return;
  PlanStep& step = plan.emplace_back();
  step.kind = PlanStep::Kind::kWriteFillers;
  step.filler = filler;
  step.board = written + 1;
  step.count = until - written;
  written = until;
}

// Areas the database knows go to their stored board numbers, with fillers in the gaps; the
// others follow and are added to the database. `written` counts the records planned so far.
void keep_board_numbers(StepOut& plan, const area::AreaList& areas, StoredRows& rows,
                        std::uint64_t& written) {
  plan.push_back(say("- Resetting area status in database"));
  plan.push_back(marker(PlanStep::Kind::kResetFlags));

  // Entries by tag, in list order: a database record takes the first of its tag still
  // unwritten. Stored rows and entries meet with leading blanks ignored (see LeadingBlanks); the
  // row appended for a new area below keeps them, as every stored tag does.
  KeyedPositions unwritten(areas.size(), [&areas](std::size_t i, std::string& buffer) {
    return tag_key_in(buffer, areas.tag(i), LeadingBlanks::kIgnored);
  });
  std::string key;

  plan.push_back(say("- Converting areas already present in database"));
  const std::size_t stored_rows = rows.size();
  for (std::size_t row = 0; row < stored_rows; ++row) {
    const StoredRow stored_row = rows.row(row);
    const std::string_view stored = tag_key_in(key, stored_row.AREATAG, LeadingBlanks::kIgnored);
    const long board = stored_row.CBOARD;
    if (!unwritten.next(stored)) continue;
    if (static_cast<long long>(written) < board) {
      fill(plan, Filler::kNoAreaDefined, written, static_cast<std::uint64_t>(board - 1));
      const std::size_t entry = *unwritten.take(stored);
      write(plan, PlanStep::Kind::kWriteArea, entry, written).convert_row = row;
    } else {
      plan.push_back(say("? Cannot set area " + std::string(stored) + " for board " +
                         std::to_string(board) + ", already in use"));
    }
  }

  plan.push_back(say("- Converting areas not present in database"));
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (unwritten.taken(i)) continue;  // written on its stored board above
    if (written + 1 > kLargestStoredBoard) {
      plan.push_back(say("? Board " + std::to_string(written + 1) + " of area " +
                         std::string(areas.tag(i)) + " is above " +
                         std::to_string(kLargestStoredBoard) + " and is not kept in the database"));
      write(plan, PlanStep::Kind::kWriteArea, i, written);
      continue;
    }
    PlanStep& step = write(plan, PlanStep::Kind::kWriteArea, i, written);
    step.append = StoredBoard{tag_key(areas.tag(i)), static_cast<long>(step.board)};
  }

  plan.push_back(marker(PlanStep::Kind::kCloseDatabase));
}

}  // namespace

area::AreaEntry filler_entry(Filler kind, std::uint64_t board_no) {
  switch (kind) {
    case Filler::kReservedForDirectory:
      return reserved_for_directory();
    case Filler::kNoAreaDefined:
      return no_area_defined(static_cast<std::uint32_t>(board_no));
    case Filler::kReservedForArea:
      break;
  }
  return reserved_for_area();
}

BoardSteps plan_directory_section(const area::AreaList& directory_entries,
                                  const config::Settings& settings) {
  BoardSteps steps;
  if (!settings.STRUCTURED) return steps;
  const TakeStep keep = [&](const PlanStep& step) {
    steps.push_back(step);
    return true;
  };
  StepOut plan(keep);
  std::uint64_t written = 0;
  for (std::size_t i = 0; i < directory_entries.size(); ++i)
    write(plan, PlanStep::Kind::kWriteDirectory, i, written);
  const std::uint64_t reserve = std::min<std::uint64_t>(settings.DIRRESERVE, 100);
  fill(plan, Filler::kReservedForDirectory, written, reserve);
  (void)plan.finish();
  return steps;
}

BoardSteps plan_area_sections(const area::AreaList& areas, std::size_t directory_records,
                              StoredRows& rows, const config::Settings& settings) {
  BoardSteps steps;
  // A step per area and a few more, unless rows are refused or leave gaps.
  steps.reserve(areas.size() + 8);
  (void)plan_area_sections(areas, directory_records, rows, settings, [&](const PlanStep& step) {
    steps.push_back(step);
    return true;
  });
  return steps;
}

bool plan_area_sections(const area::AreaList& areas, std::size_t directory_records,
                        StoredRows& rows, const config::Settings& settings, const TakeStep& take) {
  StepOut plan(take);
  std::uint64_t written = directory_records;
  if (settings.KEEPBOARDNUMBERS) {
    keep_board_numbers(plan, areas, rows, written);
  } else {
    for (std::size_t i = 0; i < areas.size(); ++i)
      write(plan, PlanStep::Kind::kWriteArea, i, written);
  }

  plan.push_back(say("- Creating reserved areas"));
  fill(plan, Filler::kReservedForArea, written, settings.RESERVEAREAS);
  return plan.finish();
}

}  // namespace concord

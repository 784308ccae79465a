#include "app/korvalin.h"

#include <optional>
#include <string>
#include <vector>

#include "area/area_entry.h"
#include "area/area_list.h"
#include "base/cp437.h"
#include "concord/adoption.h"
#include "concord/area_database.h"
#include "concord/board_comparison.h"
#include "concord/conversion_pass.h"
#include "concord/planning.h"
#include "fmail/fmail_ar_reader.h"
#include "fmail/fmail_cfg_reader.h"
#include "report/outcome.h"
#include "report/trace.h"

namespace app {
namespace {

// Messages held back instead of shown: a break key still ends the run at once.
class HeldMessages final : public report::Messages {
 public:
  explicit HeldMessages(run::Run& run) : run_(run) {}
  void STDOUT(std::string_view message) override {
    run_.CHECKABORT();
    for (std::string& line : run_.case_choice_lines()) lines_.push_back(std::move(line));
    lines_.emplace_back(message);
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  run::Run& run_;
  std::vector<std::string> lines_;
};

// The areas of the MAREAS.DAT at `path` as it is now; none when there is none, or it cannot be
// read or is not a whole number of records (nothing then that a run could cost).
std::size_t areas_kept_in(platform::FileSystem& fs, const std::string& path) {
  if (!fs.exists(path).yes()) return 0;
  auto file = fs.open_read(path);
  if (!file) return 0;
  const concord::OldAreas old = concord::read_old_areas(**file);
  if (old.failure || !old.areas.whole()) return 0;
  return old.areas.size();
}

// The pass as this run asks for it, speaking through `out`.
concord::PassContext pass_context(run::Run& run, report::Messages& out,
                                  const std::string& database_dir, bool& committed) {
  const run::RunState& state = run.state();
  return {
      .out = out,
      .fs = run.fs(),
      .clock = run.sys().clock,
      .inputs = run.inputs(),
      .database_dir = database_dir,
      .dry_run = state.dry_run,
      .adopt = state.adopt,
      .committed = committed,
  };
}

}  // namespace

report::Result KORVALIN(run::Run& run, const config::Settings& settings,
                        config::GroupTables& groups) {
  KV_ROUTINE("KORVALIN");
  run::RunState& state = run.state();
  const std::string database_dir = run::database_dir(state);
  const std::string mareas = settings.CONCORD + "MAREAS.DAT";
  // Without DATABASE the database lives beside the program: one made afresh somewhere else would
  // renumber every board.
  if (settings.KEEPBOARDNUMBERS && database_dir.empty()) {
    run.STDOUT("! Cannot find the program directory, exiting...");
    return report::Result::kFailed;
  }
  // Refused before anything is read, so a refusal costs nothing and writes nothing.
  if (state.adopt && !concord::may_begin_database(run, run.fs(), database_dir, settings, "--adopt"))
    return report::Result::kFailed;
  if (state.renumber &&
      !concord::may_begin_database(run, run.fs(), database_dir, settings, "--renumber"))
    return report::Result::kFailed;
  area::AreaList areas;
  std::string hudson_path;
  KV_LINE();
  if (const report::Result read =
          fmail::read_fmail_cfg(run, run.inputs(), settings.FMAIL, groups, areas, hudson_path);
      read != report::Result::kDone)
    return read;
  KV_LINE();
  if (const report::Result read =
          fmail::read_fmail_ar(run, run.inputs(), settings.FMAIL, hudson_path, areas);
      read != report::Result::kDone)
    return read;
  // An FMail setup that exports no area (FMail's own default) would replace a working board list
  // with an empty one.
  if (areas.empty()) {
    if (const std::size_t kept = areas_kept_in(run.fs(), mareas); kept != 0) {
      run.STDOUT("! No area to convert: Concord area-configuration " + base::shown_path(mareas) +
                 " with " + std::to_string(kept) + " areas is kept");
      return report::Result::kFailed;
    }
    run.STDOUT("? No area to convert");
  }
  concord::DirectoryLayout plan;
  if (settings.STRUCTURED) {
    KV_LINE();
    plan = concord::plan_structure(run, areas, groups, settings);
  }
  const concord::PassContext context = pass_context(run, run, database_dir, state.committed);
  // A first run that keeps board numbers beside a live board list would number its areas afresh;
  // their callers' last-read pointers and access lists name the old boards. It is tried as a
  // dry run first, and goes on only when no area would move.
  const bool first_run_beside_old_file =
      settings.KEEPBOARDNUMBERS && !state.adopt && !state.renumber &&
      concord::area_table_exists(run.fs(), database_dir).no() && run.fs().exists(mareas).yes();
  if (first_run_beside_old_file) {
    HeldMessages held(run);
    std::optional<concord::OldAreaMatch> compared;
    bool trial_committed = false;
    concord::PassContext look = pass_context(run, held, database_dir, trial_committed);
    look.dry_run = true;
    look.compared = &compared;
    KV_LINE();
    (void)concord::convert_areas(look, settings, groups, areas, plan.directory_entries);
    if (compared && compared->old_areas != 0 && compared->moved != 0) {
      for (const std::string& line : held.lines())
        if (line != report::kDryRunLine) run.STDOUT(line);
      run.STDOUT("! Concord area-configuration " + base::shown_path(mareas) + " numbers " +
                 std::to_string(compared->old_areas) +
                 " areas, and there is no area database yet: this run would move " +
                 std::to_string(compared->moved) + " of them");
      run.STDOUT(
          "- Run with --adopt to keep their board numbers, or with --renumber to number "
          "them afresh");
      return report::Result::kFailed;
    }
  }
  KV_LINE();
  return concord::convert_areas(context, settings, groups, areas, plan.directory_entries);
}

}  // namespace app

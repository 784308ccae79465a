#include "app/korvalin.h"

#include <string>

#include "concord/adoption.h"
#include "concord/conversion_pass.h"
#include "concord/planning.h"
#include "area/area_entry.h"
#include "fmail/fmail_ar_reader.h"
#include "fmail/fmail_cfg_reader.h"
#include "report/trace.h"

namespace app {

report::Result KORVALIN(run::Run& run, const config::Settings& settings,
                        config::GroupTables& groups) {
  KV_ROUTINE("KORVALIN");
  run::RunState& state = run.state();
  const std::string database_dir = run::database_dir(state);
  // Without DATABASE the database lives beside the program: one made afresh somewhere else would
  // renumber every board.
  if (settings.KEEPBOARDNUMBERS && database_dir.empty()) {
    run.STDOUT("! Cannot find the program directory, exiting...");
    return report::Result::kFailed;
  }
  // Refused before anything is read, so a refusal costs nothing and writes nothing.
  if (state.adopt && !concord::may_adopt(run, run.fs(), database_dir, settings))
    return report::Result::kFailed;
  area::AreaList areas;
  std::string hudson_path;
  KV_LINE();
  if (fmail::read_fmail_cfg(run, settings.FMAIL, groups, areas, hudson_path) != 0)
    return report::Result::kFailed;
  KV_LINE();
  if (fmail::read_fmail_ar(run, settings.FMAIL, hudson_path, areas) != 0)
    return report::Result::kFailed;
  concord::DirectoryLayout plan;
  if (settings.STRUCTURED) {
    KV_LINE();
    plan = concord::plan_structure(run, areas, groups, settings);
  }
  const concord::PassContext context{
      .out = run,
      .fs = run.fs(),
      .clock = run.sys().clock,
      .inputs = run.inputs(),
      .database_dir = database_dir,
      .dry_run = state.dry_run,
      .adopt = state.adopt,
      .committed = state.committed,
  };
  KV_LINE();
  return concord::convert_areas(context, settings, groups, areas, plan.directory_entries);
}

}  // namespace app

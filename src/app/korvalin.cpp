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

int KORVALIN(run::Run& run, const config::Settings& settings, config::GroupTables& groups) {
  KV_ROUTINE("KORVALIN");
  // Without DATABASE the database lives beside the program: one made afresh somewhere else would
  // renumber every board.
  if (settings.KEEPBOARDNUMBERS && run::database_dir(run.state()).empty()) {
    run.STDOUT("! Cannot find the program directory, exiting...");
    run.FILEIOERRO();
  }
  // Refused before anything is read, so a refusal costs nothing and writes nothing.
  if (run.state().adopt && !concord::may_adopt(run, settings)) return 5;
  area::AreaList areas;
  std::string hudson_path;
  KV_LINE();
  if (fmail::read_fmail_cfg(run, run.inputs(), settings.FMAIL, groups, areas, hudson_path) !=
      report::Result::kDone)
    return 5;
  KV_LINE();
  if (fmail::read_fmail_ar(run, run.inputs(), settings.FMAIL, hudson_path, areas) !=
      report::Result::kDone)
    return 5;
  concord::DirectoryLayout plan;
  if (settings.STRUCTURED) {
    KV_LINE();
    plan = concord::plan_structure(run, areas, groups, settings);
  }
  KV_LINE();
  return concord::convert_areas(run, settings, groups, areas, plan.directory_entries);
}

}  // namespace app

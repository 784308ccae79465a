#include "app/korvalin.h"

#include "report/trace.h"

namespace app {

int KORVALIN(report::Run& run, const config::Settings& settings, config::GroupTables& groups) {
  KV_ROUTINE("KORVALIN");
  (void)run;
  (void)settings;
  (void)groups;
  return 0;
}

}  // namespace app

// The dBASE table against the real file system, used by two processes at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "base/error.h"
#include "dbase/dbase_table.h"
#include "dbase/test_table.h"
#include "platform/host_system.h"
#include "support/area_table.h"
#include "support/fake_system.h"
#include "support/temp_dir.h"

namespace {

using base::Error;
using base::GenCode;
using dbase::DbaseTable;
using dbase_test::kAreas;
using support::append;
using support::Area;
using support::walk;

// Two processes against the real file system: neither gets in while the other has the
// database, and neither loses the other's update.
TEST(DbaseTable, TwoProcessesTakeTurnsWithoutLosingUpdates) {
  support::TempDir dir;
  const auto host_fs = platform::host_file_system();
  platform::FileSystem& fs = *host_fs;
  support::FakeClock clock;
  const dbase::DbaseFiles files{dir / "AREAS.FDD", dir / "AREAS.FDI"};
  DbaseTable::create(fs, files, kAreas, clock).close();
  auto child = [&](int r) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int code = 0;
      try {
        DbaseTable t = DbaseTable::open(fs, files, kAreas, clock);
        append(t, {"CHILD", r, false});
        t.close();
      } catch (const base::Error& e) {
        code = e.gen_code() == base::GenCode::kShared ? 40 : 1;
      }
      ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  {
    DbaseTable parent = DbaseTable::open(fs, files, kAreas, clock);
    EXPECT_EQ(child(1), 40);
    append(parent, {"PARENT", 2, false});
    parent.close();
  }
  EXPECT_EQ(child(3), 0);
  DbaseTable last = DbaseTable::open(fs, files, kAreas, clock);
  EXPECT_EQ(walk(last), (std::vector<Area>{{"PARENT", 2, false}, {"CHILD", 3, false}}));
  last.close();
  EXPECT_EQ(dir.names(), (std::set<std::string>{"AREAS.FDD", "AREAS.FDI"}));
}

}  // namespace

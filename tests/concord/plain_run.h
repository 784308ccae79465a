#pragma once
// A run on the fake host whose messages come out as plain lines, for tests of the Concord side.
#include <string>
#include <vector>

#include "report/run.h"
#include "support/fake_system.h"

namespace concord_test {

struct PlainRun {
  PlainRun() { sys.terminal.plain_mode = true; }
  const std::vector<std::string>& messages() const { return sys.terminal.lines; }

  support::FakeSystem sys;
  report::Run run{sys.sys};
};

}  // namespace concord_test

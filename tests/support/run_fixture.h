#pragma once
// A run::Run on the fakes, in plain mode so that every shown message is one line to look at.
#include <string>
#include <vector>

#include "run/run.h"
#include "support/fake_system.h"

namespace support {

struct PlainRun {
  FakeSystem fake;
  run::Run run;
  PlainRun() : run((fake.terminal.plain_mode = true, fake.sys)) {}
  const std::vector<std::string>& lines() const { return fake.terminal.lines; }
};

// Calls `body` and returns the exit request it ended with; fails the test when it returned.
template <typename Body>
report::ExitRequest expect_exit(Body&& body) {
  try {
    body();
  } catch (const report::ExitRequest& exit) {
    return exit;
  }
  ADD_FAILURE() << "the run did not end";
  return {-1, false};
}

}  // namespace support

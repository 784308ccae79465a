/*
 * Checks the chain of open routines that error reports print. A Frame adds its routine when built
 * and removes it when its scope ends, mark_line changes the line of the innermost one, and
 * failure_chain keeps the chain as it stood at a throw. That snapshot is shared state that
 * outlives a test, so the tests that read it clear it first.
 */
#include "report/trace.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using report::FrameRecord;

// Flattens each record to "NAME:line", so that a chain can be compared in one step.
std::vector<std::string> names(const std::vector<FrameRecord>& chain) {
  std::vector<std::string> out;
  for (const FrameRecord& f : chain) out.push_back(f.name + ":" + std::to_string(f.line));
  return out;
}

TEST(Trace, TheChainIsInnermostFirstAndALineMarksOnlyTheInnermostFrame) {
  report::mark_line(7);  // no frame: nothing to mark
  EXPECT_TRUE(report::current_chain().empty());
  report::Frame outer("OUTER", 10);
  {
    report::Frame inner("INNER", 20);
    report::mark_line(21);
    EXPECT_EQ(names(report::current_chain()), (std::vector<std::string>{"INNER:21", "OUTER:10"}));
  }
  report::mark_line(11);
  EXPECT_EQ(names(report::current_chain()), (std::vector<std::string>{"OUTER:11"}));
}

void fail_in(const char* name, int line) {
  report::Frame frame(name, line);
  throw std::runtime_error(name);
}

TEST(Trace, AFailureKeepsTheChainOfItsThrowUntilTheNextRoutineStarts) {
  report::clear_failure_chain();
  report::Frame outer("OUTER", 1);
  try {
    report::Frame middle("MIDDLE", 2);
    fail_in("DEEP", 3);
  } catch (const std::runtime_error&) {
    // Taken by the innermost frame as it unwound, not by the ones popped after it.
    EXPECT_EQ(names(report::failure_chain()),
              (std::vector<std::string>{"DEEP:3", "MIDDLE:2", "OUTER:1"}));
  }
  EXPECT_EQ(names(report::current_chain()), (std::vector<std::string>{"OUTER:1"}));

  // A routine that starts after the failure was handled forgets it; a second failure is then
  // the one the chain shows.
  try {
    fail_in("SECOND", 4);
  } catch (const std::runtime_error&) {
    EXPECT_EQ(names(report::failure_chain()), (std::vector<std::string>{"SECOND:4", "OUTER:1"}));
  }
  report::clear_failure_chain();
  EXPECT_TRUE(report::failure_chain().empty());
}

TEST(Trace, AFrameStartedWhileAFailureUnwindsKeepsTheFirstSnapshot) {
  report::clear_failure_chain();
  struct CleanupWithAFrame {
    // Runs during unwinding, when a new frame must not drop the snapshot as it would after a
    // handled failure.
    ~CleanupWithAFrame() { report::Frame cleanup("CLEANUP", 9); }
  };
  try {
    report::Frame routine("ROUTINE", 5);
    // Declared after routine, so it is destroyed first: its frame starts when THROWER's has
    // already taken the snapshot and ROUTINE's is still open.
    CleanupWithAFrame cleanup;
    fail_in("THROWER", 6);
  } catch (const std::runtime_error&) {
    EXPECT_EQ(names(report::failure_chain()), (std::vector<std::string>{"THROWER:6", "ROUTINE:5"}));
  }
  report::clear_failure_chain();
}

}  // namespace

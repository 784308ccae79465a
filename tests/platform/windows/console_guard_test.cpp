/*
 * Checks that a ConsoleGuard changes the console's modes when it is made and gives back the
 * earlier ones when it is destroyed, when restore() is called or when an event ends the process.
 * Each test hands the guard a FakeConsole, whose plain fields stand for the console's state and
 * are compared before and after. restore() and on_event() are static and reach the living guard
 * without being given it, so a second guard at the same time is refused.
 */
#include "platform/windows/console_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/win32.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
// For SDK headers that do not define this output flag yet.
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace {

using platform::ConsoleEvent;
using platform::ConsoleGuard;
using platform::CursorShape;

// Leaves out ENABLE_EXTENDED_FLAGS on purpose of the checks below: Windows heeds a change of quick
// edit only together with that flag, so the guard has to add it itself.
constexpr std::uint32_t kCookedInput = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                       ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                       ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE;
constexpr std::uint32_t kPlainOutput = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

// A console that records what is done to it; wine's console is not a real one.
struct FakeConsole : platform::ConsoleApi {
  bool has_input = true;
  bool has_output = true;
  bool vt_supported = true;
  std::uint32_t input = kCookedInput;
  std::uint32_t output = kPlainOutput;
  CursorShape shape{50, true};
  std::string written;
  bool catching = false;
  // Counts the calls, so that a test can tell "not set again" from "set to the same value".
  int input_sets = 0;

  // The mode is filled in either way; the result alone says whether there is a console behind the
  // handle.
  bool input_mode(std::uint32_t& mode) override {
    mode = input;
    return has_input;
  }
  bool set_input_mode(std::uint32_t mode) override {
    ++input_sets;
    input = mode;
    return true;
  }
  bool output_mode(std::uint32_t& mode) override {
    mode = output;
    return has_output;
  }
  bool set_output_mode(std::uint32_t mode) override {
    // The whole call fails and the old mode stays, as on a console that does not know the flag.
    if (!vt_supported && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
    output = mode;
    return true;
  }
  bool cursor(CursorShape& s) override {
    s = shape;
    return has_output;
  }
  bool set_cursor(const CursorShape& s) override {
    shape = s;
    return true;
  }
  bool write(std::string_view text) override {
    // Collects everything sent, so a sequence sent twice would show in the comparison.
    written += text;
    return true;
  }
  bool catch_events(bool on) override {
    catching = on;
    return true;
  }
};

TEST(ConsoleGuard, TerminalModeTakesRawKeysAndVtOutputAndGivesEverythingBack) {
  FakeConsole console;
  {
    ConsoleGuard guard(console, true, true);
    EXPECT_TRUE(guard.raw());
    EXPECT_TRUE(guard.vt());
    // Ctrl-C must reach the keyboard as key 3, keys must come one at a time, unechoed.
    EXPECT_EQ(console.input & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);
    EXPECT_EQ(console.input & ENABLE_QUICK_EDIT_MODE, 0u);  // a selection would halt the run
    EXPECT_NE(console.input & ENABLE_EXTENDED_FLAGS, 0u);
    EXPECT_NE(console.input & ENABLE_INSERT_MODE, 0u);  // left as the user had it
    EXPECT_NE(console.output & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u);
    EXPECT_NE(console.output & ENABLE_WRAP_AT_EOL_OUTPUT, 0u);
    EXPECT_TRUE(console.catching);
    console.shape = {100, false};  // the painter hid the cursor
  }
  // The inner block has ended, so the guard's destructor has run. The modes and the cursor shape
  // must be those from before the guard, not the {100, false} set meanwhile.
  EXPECT_EQ(console.input, kCookedInput);
  EXPECT_EQ(console.output, kPlainOutput);
  EXPECT_EQ(console.shape, (CursorShape{50, true}));
  // The first sequence resets colours and attributes, the second shows the cursor; each is sent
  // once.
  EXPECT_EQ(console.written, "\x1b[0m\x1b[?25h");
  EXPECT_FALSE(console.catching);
}

TEST(ConsoleGuard, RestoringEarlyOnAnyWayOutHappensOnce) {
  FakeConsole console;
  ConsoleGuard guard(console, true, true);
  // Taken after the guard has set raw mode, so the one further call expected below is the
  // restoring one.
  const int sets = console.input_sets;
  ConsoleGuard::restore();  // as exit(), abort() or a crash do
  EXPECT_EQ(console.input, kCookedInput);
  EXPECT_EQ(console.output, kPlainOutput);
  console.input = 0;  // someone else changes the mode after us: not touched again
  ConsoleGuard::restore();
  EXPECT_EQ(console.input_sets, sets + 1);
  EXPECT_EQ(console.written, "\x1b[0m\x1b[?25h");
}

TEST(ConsoleGuard, PlainModeChangesNothingButStillCatchesBreaks) {
  FakeConsole console;
  console.has_output = false;  // output redirected to a file
  {
    ConsoleGuard guard(console, false, false);
    EXPECT_FALSE(guard.raw());
    EXPECT_FALSE(guard.vt());
    EXPECT_TRUE(console.catching);
  }
  // No call at all, not even one that sets the old value again.
  EXPECT_EQ(console.input_sets, 0);
  EXPECT_EQ(console.written, "");
}

TEST(ConsoleGuard, AConsoleWithoutVtProcessingIsLeftAsItWas) {
  FakeConsole console;
  console.vt_supported = false;  // before Windows 10
  {
    ConsoleGuard guard(console, true, true);
    EXPECT_FALSE(guard.vt());
  }
  // The fake refused the mode with the VT flag, so the guard must report no VT and leave the plain
  // mode.
  EXPECT_EQ(console.output, kPlainOutput);
  EXPECT_EQ(console.written, "");  // no sequences sent to a console that would print them
}

TEST(ConsoleGuard, TheFirstBreakIsAKeyTheSecondEndsTheProcessWithTheConsoleRestored) {
  FakeConsole console;
  ConsoleGuard guard(console, true, true);
  EXPECT_FALSE(guard.break_requested());
  // A timeout of 0 only polls: WAIT_TIMEOUT means the event is not set yet, WAIT_OBJECT_0 further
  // down that the break has set it.
  EXPECT_EQ(WaitForSingleObject(guard.wake_event(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(ConsoleGuard::on_event(ConsoleEvent::kBreak));
  EXPECT_TRUE(guard.break_requested());
  EXPECT_EQ(WaitForSingleObject(guard.wake_event(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_NE(console.input, kCookedInput);  // the run goes on, in raw mode
  // False means the event is not taken as handled. The console must be restored by the time the
  // call returns, as the process may end right after.
  EXPECT_FALSE(ConsoleGuard::on_event(ConsoleEvent::kBreak));
  EXPECT_EQ(console.input, kCookedInput);
  EXPECT_EQ(console.output, kPlainOutput);
}

TEST(ConsoleGuard, ClosingTheWindowRestoresTheConsoleAndLetsTheProcessEnd) {
  FakeConsole console;
  ConsoleGuard guard(console, true, true);
  // Unlike a break, closing gets no first time as a key: the very first event restores.
  EXPECT_FALSE(ConsoleGuard::on_event(ConsoleEvent::kClose));
  EXPECT_EQ(console.input, kCookedInput);
  EXPECT_EQ(console.output, kPlainOutput);
}

TEST(ConsoleGuard, OneGuardAtATime) {
  FakeConsole console;
  ConsoleGuard guard(console, false, false);
  FakeConsole other;
  // Refused even though neither guard changes a mode and each has a console of its own.
  EXPECT_THROW(ConsoleGuard(other, false, false), std::exception);
}

}  // namespace

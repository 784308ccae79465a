/*
 * Checks which messages a terminal-mode run keeps to show once its window has closed. outcome_of
 * sets the display levels, feeds the messages to STDOUT one by one and returns outcome().lines(),
 * so the tests compare plain lists of lines. What is kept depends on order as well as on class,
 * because a cause or a hint counts only by the line before it.
 */
#include "report/outcome.h"

#include <gtest/gtest.h>

#include "run/run.h"
#include "support/fake_system.h"

namespace {

using Lines = std::vector<std::string>;

// A run in terminal mode: what it keeps for after the window, from the messages it was given.
Lines outcome_of(const Lines& messages, const std::string& display_levels = "-+#?!") {
  support::FakeSystem fake;
  run::Run run(fake.sys);
  run.state().DISPLEVELS = display_levels;
  for (const std::string& message : messages) run.STDOUT(message);
  return run.outcome().lines();
}

// Steps such as "+ Using" or "- Reading" are dropped, and "- Cause:" or "- Did you mean" is kept
// only behind a warning or error that is kept. Of the two comparisons only the later one is
// expected, with its area lines; the unclassed version line is kept too.
TEST(Outcome, WhatMattersInTheOrderTheRunShowedIt) {
  const Lines messages = {
      "+ Using: DOS V6.22",
      "? Config-file KORVALIN.INI not found, using defaults",
      "- Reading 10 bytes",
      "- Cause: not kept: no warning right before it",
      "? Incorrect setting, line 3: KeepBoardNumber=YES",
      "- Did you mean KEEPBOARDNUMBERS?",
      "! Invalid size of FMail-configuration file F/FMAIL.CFG",
      "This version of Korvalin is only for FMail 1.22!",
      "+ Adopting board numbers from Concord area-configuration C/MAREAS.DAT",
      "- Adopted 3 board numbers",
      "- Did you mean: not kept: no warning right before it",
      "+ Compared with the old Concord area-configuration: 1 areas on the same board, 0 moved, "
      "0 new, 0 gone",
      "! Error creating Concord area-configuration C/MAREAS.DAT",
      "- Cause: Permission denied (C/)",
      "+ Compared with the old Concord area-configuration: 2 areas on the same board, 1 moved, "
      "1 new, 1 gone",
      "? Area B moved from board 3 to board 4",
      "+ Area N is new, on board 5",
      "? Area G is gone from board 6",
      "- Closing Concord area-configuration C/MAREAS.DAT",
      "? Area X: not kept, after the comparison ended",
      "+ Dry run: nothing was written",
      "! Operation failed!",
      "+ Exiting at errorlevel 5",
      "+ Korvalin active for 0.52 seconds",
  };
  EXPECT_EQ(
      outcome_of(messages),
      (Lines{"? Config-file KORVALIN.INI not found, using defaults",
             "? Incorrect setting, line 3: KeepBoardNumber=YES", "- Did you mean KEEPBOARDNUMBERS?",
             "! Invalid size of FMail-configuration file F/FMAIL.CFG",
             "This version of Korvalin is only for FMail 1.22!",
             "+ Adopting board numbers from Concord area-configuration C/MAREAS.DAT",
             "- Adopted 3 board numbers",
             "! Error creating Concord area-configuration C/MAREAS.DAT",
             "- Cause: Permission denied (C/)",
             "+ Compared with the old Concord area-configuration: 2 areas on the same "
             "board, 1 moved, 1 new, 1 gone",
             "? Area B moved from board 3 to board 4", "+ Area N is new, on board 5",
             "? Area G is gone from board 6", "? Area X: not kept, after the comparison ended",
             "+ Dry run: nothing was written", "! Operation failed!", "+ Exiting at errorlevel 5",
             "+ Korvalin active for 0.52 seconds"}));
}

// Causes travel with their warning and are not counted: 25 warnings make 50 lines, of which the
// last 20 warnings bring 40. With levels "!-" a "- Cause:" line passes the levels itself, yet goes
// with its hidden warning.
TEST(Outcome, OnlyWhatWasShownAndOnlyTheLastTwentyWarningsAndErrors) {
  Lines messages;
  for (int i = 1; i <= 25; ++i) {
    messages.push_back("? Warning " + std::to_string(i));
    messages.push_back("- Cause: cause " + std::to_string(i));
  }
  // The comparison's area lines belong to the comparison, not to the twenty.
  const Lines comparison = {
      "+ Compared with the old Concord area-configuration: 0 areas on the same board, 21 "
      "moved, 0 new, 0 gone",
      "? Area A moved from board 1 to board 2", "? 20 more areas moved"};
  // Index 10 is behind the first five warnings and their causes, just before warning 6. Were the
  // comparison's two "?" lines counted, there would be 27 and the first line would say 7 left out.
  messages.insert(messages.begin() + 10, comparison.begin(), comparison.end());
  messages.push_back("+ Korvalin active for 1.00 seconds");
  // 25 - 20 = 5, and the line stands first, ahead of the comparison.
  Lines want = {"- 5 earlier warnings and errors left out"};
  want.insert(want.end(), comparison.begin(), comparison.end());
  for (int i = 6; i <= 25; ++i) {
    want.push_back("? Warning " + std::to_string(i));
    want.push_back("- Cause: cause " + std::to_string(i));
  }
  want.push_back("+ Korvalin active for 1.00 seconds");
  EXPECT_EQ(outcome_of(messages), want);

  // Hidden from the screen, hidden from the outcome too; the cause of a hidden warning as well.
  EXPECT_EQ(
      outcome_of({"! shown", "? hidden", "- Cause: of the hidden one", "+ Exiting at errorlevel 5"},
                 "!-"),
      (Lines{"! shown"}));
  // A run that said nothing has no lines, not even one about what was left out.
  EXPECT_EQ(outcome_of({}), Lines{});
}

}  // namespace

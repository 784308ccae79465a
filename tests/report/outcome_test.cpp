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

TEST(Outcome, WarningsAndErrorsInOrderWithTheirCausesThenComparisonAndClosingLines) {
  const Lines messages = {
      "+ Using: DOS V6.22",
      "? Config-file KORVALIN.INI not found, using defaults",
      "- Reading 10 bytes",
      "- Cause: not kept: no warning right before it",
      "! Invalid size of FMail-configuration file F/FMAIL.CFG",
      "This version of Korvalin is only for FMail 1.22!",
      "+ Compared with the old Concord area-configuration: 1 areas on the same board, 0 moved, "
      "0 new, 0 gone",
      "! Error creating Concord area-configuration C/MAREAS.DAT",
      "- Cause: Permission denied (C/)",
      "+ Compared with the old Concord area-configuration: 2 areas on the same board, 0 moved, "
      "1 new, 0 gone",
      "? Area B moved from board 3 to board 4",
      "! Operation failed!",
      "+ Exiting at errorlevel 5",
      "+ Korvalin active for 0.52 seconds",
  };
  EXPECT_EQ(outcome_of(messages),
            (Lines{"? Config-file KORVALIN.INI not found, using defaults",
                   "! Invalid size of FMail-configuration file F/FMAIL.CFG",
                   "This version of Korvalin is only for FMail 1.22!",
                   "! Error creating Concord area-configuration C/MAREAS.DAT",
                   "- Cause: Permission denied (C/)", "? Area B moved from board 3 to board 4",
                   "! Operation failed!",
                   "+ Compared with the old Concord area-configuration: 2 areas on the same "
                   "board, 0 moved, 1 new, 0 gone",
                   "+ Exiting at errorlevel 5", "+ Korvalin active for 0.52 seconds"}));
}

TEST(Outcome, OnlyWhatWasShownAndOnlyTheLastTwentyWarningsAndErrors) {
  Lines messages;
  for (int i = 1; i <= 25; ++i) {
    messages.push_back("? Warning " + std::to_string(i));
    messages.push_back("- Cause: cause " + std::to_string(i));
  }
  messages.push_back("+ Korvalin active for 1.00 seconds");
  Lines want = {"- 5 earlier warnings and errors left out"};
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
  EXPECT_EQ(outcome_of({}), Lines{});
}

}  // namespace

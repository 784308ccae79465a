/*
 * Tests what becomes of a message given to run::Run: whether the screen shows it, which stream it
 * goes to, and how it reaches the log file. STDOUT is the way in for nearly all of it, and the
 * run's state steers it, so a test sets DISPLEVELS, LOGNAME, LOGLEVELS or LOGREADY, sends messages
 * and compares the fake terminal and the fake file system. Break keys and log failures end the run
 * from inside STDOUT by an ExitRequest, which expect_exit returns.
 */
#include "run/run.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "support/run_fixture.h"

namespace {

using support::expect_exit;
using support::PlainRun;

// Wed 07 May 97 is the fake clock's date when a test sets none. The empty line in front sets a run
// off from the text before it in the log.
const char* kHeader = "\r\n----------  Wed 07 May 97, Korvalin V1.00\xE1-2 (7-May-97)\r\n";

// A class is found one further than its place in the levels: '+' is second in "-+#?!" and gives 3,
// '$' is fourth in "-+#$?!" and gives 5. That leaves 1 for a message without a class, the empty
// one included, and 0 for one that is hidden.
TEST(Messages, ClassesAreShownByDisplayLevelsAndUnclassedAlways) {
  struct Case {
    const char* levels;
    const char* message;
    int position;
  };
  const Case cases[] = {{"-+#?!", "+ step", 3},
                        {"-+#?!", "$ never by default", 0},
                        {"+!", "- detail", 0},
                        {"+!", "? warning", 0},
                        {"", "! error", 0},
                        {"", "This version of Korvalin is only", 1},
                        {"", "", 1},
                        {"-+#$?!", "$ dollar", 5}};
  for (const Case& c : cases) {
    PlainRun r;
    r.run.state().DISPLEVELS = c.levels;
    SCOPED_TRACE(c.message);
    EXPECT_EQ(r.run.STRDCHECK(c.message), c.position);
    r.run.STDOUT(c.message);
    EXPECT_EQ(r.lines().size(), c.position ? 1u : 0u);
  }
}

TEST(Messages, InPlainModeErrorsAndTheirCausesGoToStandardError) {
  PlainRun r;
  for (const char* message :
       {"+ Opening FMail-configuration file F/FMAIL.CFG", "! Unable to open F/FMAIL.CFG",
        "- Cause: Permission denied", "- Closing F/FMAIL.CFG", "? Cannot find F/FMAIL.AR",
        "- Cause: of a warning, not of an error", "! Operation failed!",
        "This version of Korvalin is only for FMail 1.22!", "- Cause: not right after it"})
    r.run.STDOUT(message);
  EXPECT_EQ(r.lines().size(), 9u);
  // Indexes of the shown lines, from 0: the two errors at 1 and 6 and the cause at 2. The causes
  // at 5 and 8 follow a warning and an unclassed line, so they are not on the list.
  EXPECT_EQ(r.fake.terminal.error_lines, (std::vector<std::size_t>{1, 2, 6}));

  // The cause of an error the screen hides is still the error's.
  PlainRun hidden;
  hidden.run.state().DISPLEVELS = "-+";
  hidden.run.STDOUT("! hidden");
  hidden.run.STDOUT("- Cause: Permission denied");
  EXPECT_EQ(hidden.lines(), (std::vector<std::string>{"- Cause: Permission denied"}));
  EXPECT_EQ(hidden.fake.terminal.error_lines, (std::vector<std::size_t>{0}));

  // With the screen there are no lines at all.
  support::FakeSystem framed;
  run::Run run(framed.sys);
  run.STDOUT("! Unable to open F/FMAIL.CFG");
  EXPECT_TRUE(framed.terminal.lines.empty());
}

// One character outside the classes refuses the whole string; an empty string is accepted, though
// as display levels it hides even errors.
TEST(Messages, CheckLevelsAcceptsClassCharactersAndBlanksOnly) {
  EXPECT_TRUE(report::CHECKLVL(""));
  EXPECT_TRUE(report::CHECKLVL("+ $"));
  EXPECT_TRUE(report::CHECKLVL("-+#$?!"));
  EXPECT_FALSE(report::CHECKLVL("+A"));
  EXPECT_FALSE(report::CHECKLVL("%"));
}

TEST(Messages, ColorNeedsAColourDisplayAndOffRestoresTheStartColour) {
  struct Case {
    bool color_display;
    bool wanted;
    bool want_usecolor;
    std::uint8_t want_screen_color;
  };
  // Two different values, so the screen colour shows whether the start colour was put back.
  constexpr std::uint8_t kStart = 0x1E, kInUse = 0x0A;
  const Case cases[] = {
      {.color_display = true, .wanted = true, .want_usecolor = true, .want_screen_color = kInUse},
      {.color_display = true, .wanted = false, .want_usecolor = false, .want_screen_color = kStart},
      // monochrome: stays off
      {.color_display = false, .wanted = true, .want_usecolor = false, .want_screen_color = kStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "wanted=" << c.wanted << " colour display=" << c.color_display);
    PlainRun r;
    r.run.state().color_display = c.color_display;
    r.run.state().USECOLOR = c.color_display;
    r.run.state().SAVEDCOLOR = kStart;
    r.run.screen().set_color(kInUse);
    r.run.apply_color(c.wanted);
    EXPECT_EQ(r.run.state().USECOLOR, c.want_usecolor);
    EXPECT_EQ(r.run.screen().color(), c.want_screen_color);
  }
}

// The run keeps early messages with the time they were given. Both held lines appear although
// LOGLEVELS is "+" by then, while the later "- not logged" is filtered.
TEST(Messages, LogLinesWaitForTheConfigurationThenArriveWithTheNextMessage) {
  PlainRun r;
  r.fake.clock.set(23, 19, 28);
  r.run.STDOUT("+ Using: DOS V6.22");
  r.fake.clock.set(23, 19, 29);
  r.run.STDOUT("- detail");
  EXPECT_TRUE(r.fake.fs.paths().empty()) << "no disk access before the configuration is read";

  r.run.state().LOGNAME = "KORVALIN.LOG";
  r.run.state().LOGLEVELS = "+";  // filters only what comes after it
  // Setting this writes nothing by itself; the held lines go out from a later STDOUT.
  r.run.state().LOGREADY = true;
  r.fake.clock.set(23, 19, 30);
  r.run.STDOUT("- not logged");
  r.run.STDOUT("+ logged");
  EXPECT_EQ(*r.fake.fs.get("KORVALIN.LOG"), std::string(kHeader) +
                                                "+ 23:19:28  Firing up Korvalin\r\n"
                                                "+ 23:19:28  Using: DOS V6.22\r\n"
                                                "- 23:19:29  detail\r\n"
                                                "+ 23:19:30  logged\r\n");
}

TEST(Messages, AMessageIsCodePage437WhateverItsBytesAndPathsAreMadeSoWhereTheyEnter) {
  // The d is written \x64 because a plain d is a hex digit and would become part of the escape
  // before it.
  const std::string lodz = "\xC5\x81\xC3\xB3\x64\xC5\xBA";  // Łódź
  PlainRun r;
  r.run.state().LOGNAME = lodz + ".log";  // opened as spelled
  r.run.state().LOGREADY = true;
  r.run.STDOUT("+ Opening configuration file /srv/" + base::shown_path(lodz + ".ini"));
  // FMail's "ßüé" happens to be valid UTF-8; it stays the three bytes FMail wrote.
  r.run.STDOUT("+ Found area \xE1\x81\x82 (Z\x81rich)");
  // Code page 437 has the accented o, at A2, but neither of the other two Polish letters, which
  // become question marks.
  const std::string opening = "+ Opening configuration file /srv/?\xA2\x64?.ini";
  const std::string found = "+ Found area \xE1\x81\x82 (Z\x81rich)";
  EXPECT_EQ(r.lines(), (std::vector<std::string>{opening, found}));
  // No start line is expected: LOGREADY was set before the first message. Where messages were held
  // back first, the log gets "Firing up Korvalin" ahead of them.
  EXPECT_EQ(*r.fake.fs.get(lodz + ".log"), std::string(kHeader) + "+ 12:00:00 " +
                                               opening.substr(1) + "\r\n+ 12:00:00 " +
                                               found.substr(1) + "\r\n");
}

TEST(Messages, WithoutALogNameNothingIsWrittenAnywhere) {
  PlainRun r;
  r.run.STDOUT("+ before");
  r.run.state().LOGREADY = true;
  r.run.STDOUT("+ after");
  EXPECT_TRUE(r.fake.fs.paths().empty());
  EXPECT_EQ(r.lines().size(), 2u);
}

// Both messages are written on the 8th, yet the held one keeps its own day: it stands under the
// header of the 7th, and the new header comes between them. 23:59:59 plus 2 seconds is 00:00:01.
TEST(Messages, ASecondRunAppendsAHeaderAndStartLineAndMidnightAddsOnlyAHeader) {
  PlainRun r;
  r.fake.fs.put("K.LOG", "old\r\n");
  r.fake.clock.set(23, 59, 59);
  r.run.STDOUT("+ one");
  r.run.state().LOGNAME = "K.LOG";
  r.run.state().LOGREADY = true;
  r.fake.clock.advance(2);
  r.run.STDOUT("! two");
  EXPECT_EQ(*r.fake.fs.get("K.LOG"),
            std::string("old\r\n") + kHeader +
                "+ 23:59:59  Firing up Korvalin\r\n+ 23:59:59  one\r\n"
                "\r\n----------  Thu 08 May 97, Korvalin V1.00\xE1-2 (7-May-97)\r\n"
                "! 00:00:01  two\r\n");
}

TEST(Messages, LogFailuresDisableLoggingAndEndTheRunWithTheirCause) {
  using support::FaultyFileSystem;
  struct Case {
    const char* name;
    void (*arrange)(support::FakeSystem&);
    const char* message;
    platform::FsError cause;
  };
  const Case cases[] = {
      {"cannot open",
       [](support::FakeSystem& fake) {
         // Present beforehand, so the log is opened, not created.
         fake.fs.put("K.LOG", "");
         fake.faults.fail_open("K.LOG");
       },
       "! Unable to open Korvalin's log file, exiting...", FaultyFileSystem::kIoError},
      {"cannot create", [](support::FakeSystem& fake) { fake.faults.fail_create("K.LOG"); },
       "! Unable to create Korvalin's log file, exiting...", FaultyFileSystem::kIoError},
      {"short write", [](support::FakeSystem& fake) { fake.fs.cut_writes_after("K.LOG", 10); },
       "! Error writing to Korvalin's log file, exiting...", FaultyFileSystem::kNoSpace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainRun r;
    c.arrange(r.fake);
    r.run.state().LOGNAME = "K.LOG";
    r.run.state().LOGREADY = true;
    const report::ExitRequest exit = expect_exit([&] { r.run.STDOUT("+ message"); });
    EXPECT_EQ(exit.code, 5);
    EXPECT_TRUE(exit.summary);
    // The message names no file: the cause does.
    platform::FsError cause = c.cause;
    cause.path = "K.LOG";
    EXPECT_EQ(r.lines(), (std::vector<std::string>{"+ message", c.message,
                                                   "- Cause: " + platform::cause_text(cause)}));
    // Emptying LOGNAME is what turns the log off. The lines that close the run also go through
    // STDOUT and would otherwise fail on the same file again.
    EXPECT_EQ(r.run.state().LOGNAME, "");
    r.run.STDOUT("+ later");  // logging is off: no second failure
  }
}

TEST(Messages, AtAKeyboardALogThatWaitsForItsReaderWaitsOnlyUntilABreakKey) {
  using support::FaultyFileSystem;
  const platform::FsError no_reader{platform::FsError::Kind::kNoReader, 6};
  support::FakeSystem fake;  // a terminal
  run::Run run(fake.sys);
  fake.fs.put_special("K.FIFO");
  // The fault stays in place, so nothing but a key can end the wait.
  fake.faults.fail(FaultyFileSystem::Call::kOpenAppend, "K.FIFO", no_reader);
  run.state().LOGNAME = "K.FIFO";
  run.state().LOGREADY = true;
  fake.keys.press_after(4, 'x');  // not a break key: the wait goes on
  fake.keys.press_after(9, platform::kAltC);
  const report::ExitRequest exit = expect_exit([&] { run.STDOUT("+ message"); });
  EXPECT_EQ(exit.code, 5);
  // The 'x' came after 4 waits, so 8 or more show that it did not end the waiting.
  EXPECT_GE(fake.keys.waits(), 8);
  EXPECT_EQ(run.outcome().lines(),
            (std::vector<std::string>{"! Ctrl-Break detected, aborting..."}));
  EXPECT_EQ(run.state().LOGNAME, "") << "the closing lines do not wait again";
  const int waits = fake.keys.waits();
  run.STDOUT("+ Exiting at errorlevel 5");
  EXPECT_EQ(fake.keys.waits(), waits);
  EXPECT_EQ(*fake.fs.get("K.FIFO"), "");

  // A break key while the closing lines of a broken run wait ends the wait all the same.
  support::FakeSystem again;
  run::Run closing(again.sys);
  again.faults.fail(FaultyFileSystem::Call::kOpenAppend, "K.FIFO", no_reader);
  closing.state().LOGNAME = "K.FIFO";
  closing.state().LOGREADY = true;
  // The run has already met a break, yet a new key still has to get it out of the wait.
  closing.state().BREAKSEEN = true;
  again.keys.press_after(3, platform::kCtrlC);
  EXPECT_EQ(expect_exit([&] { closing.STDOUT("! Operation failed!"); }).code, 5);
  EXPECT_EQ(closing.state().LOGNAME, "");

  // Without a keyboard the open itself waits (a break signal ends it); nothing polls.
  PlainRun plain;
  plain.fake.fs.put_special("K.FIFO");
  plain.fake.faults.fail(FaultyFileSystem::Call::kOpenAppend, "K.FIFO", no_reader);
  plain.run.state().LOGNAME = "K.FIFO";
  plain.run.state().LOGREADY = true;
  expect_exit([&] { plain.run.STDOUT("+ message"); });
  // With no key to look for, the same error counts as a plain open failure.
  EXPECT_EQ(plain.fake.keys.waits(), 0);
  EXPECT_EQ(plain.lines().at(1), "! Unable to open Korvalin's log file, exiting...");
}

// Bytes below 20 hex and 7F become question marks one for one, 80 and FF pass. The CR LF inside
// the message turns into two of them, so the message stays one line in the log.
TEST(Messages, ControlBytesReachTheLogAsQuestionMarksAndTheScreenAsTheyAre) {
  PlainRun r;
  r.run.state().LOGNAME = "K.LOG";
  r.run.state().LOGREADY = true;
  r.fake.clock.set(8, 0, 0);
  const std::string message =
      "+ Found area EVIL\x1b]2;owned\x07 (\x1b[2J\x7f\x01\r\n\x1f \x80\xFF)";
  r.run.STDOUT(message);
  EXPECT_EQ(r.lines(), (std::vector<std::string>{message}));  // the screen shows every glyph
  EXPECT_EQ(
      *r.fake.fs.get("K.LOG"),
      std::string(kHeader) + "+ 08:00:00  Found area EVIL?]2;owned? (?[2J????? \x80\xFF)\r\n");
}

// Both keys end the run in the same way: the message that met the break is not shown and the break
// message takes its place.
TEST(Messages, ABreakKeyEndsTheRunOnceBeforeTheMessageIsShown) {
  for (const int key : {platform::kCtrlC, platform::kAltC}) {
    PlainRun r;
    r.fake.keys.press(key);
    const report::ExitRequest exit = expect_exit([&] { r.run.STDOUT("+ hidden"); });
    EXPECT_EQ(exit.code, 5);
    EXPECT_EQ(r.lines(), (std::vector<std::string>{"! Ctrl-Break detected, aborting..."}));
    EXPECT_FALSE(r.fake.keys.peek().has_value()) << "pending keys are discarded";
  }
  PlainRun other;
  other.fake.keys.press('x');
  other.fake.keys.press(platform::kCtrlC);  // behind another key: not seen
  other.run.STDOUT("+ shown");
  EXPECT_EQ(other.lines().size(), 1u);
}

}  // namespace

/*
 * Runs the whole tool against a fake system and checks what a user or a batch job would notice:
 * exit code, shown lines, waits for a key, log, error report and final screen. A test first sets
 * up the fake's files, clock, keys and terminal, then calls app::run_tool once for that fake, and
 * afterwards reads what the fake recorded. Text meant for standard output or standard error after
 * the run comes back in an app::Epilogue instead. Plain mode gathers lines in terminal.lines,
 * while terminal mode is judged by the last screen shown and by the outcome handed over at the
 * end.
 */
#include "app/main_routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/fake_system.h"
#include "support/fmail_builder.h"

namespace {

using support::FakeSystem;
using Lines = std::vector<std::string>;

// An empty FMail installation where the default settings look for it.
FakeSystem& with_fmail(FakeSystem& fake) {
  // Returns the fake it was given, not a copy. Without these files a run with default settings
  // ends with 5 at the missing FMAIL.CFG.
  support::write_fmail(fake.fs, "M:\\FMAIL\\", {}, {});
  return fake;
}

// A run in plain mode with no keyboard, so that it never stops for a key and its lines can be
// compared as text. The lines gather in the fake, which is why table-driven tests make a new
// PlainTool for each case.
struct PlainTool {
  FakeSystem fake;
  PlainTool() {
    fake.terminal.plain_mode = true;
    with_fmail(fake);
  }
  int run(const Lines& words) { return app::run_tool(fake.sys, words); }
  // The shown messages after the four banner lines.
  Lines messages() const {
    // The smaller of 4 and the line count keeps the start iterator inside the vector: a run that
    // showed two lines gives an empty list instead of undefined behaviour.
    return Lines(fake.terminal.lines.begin() + std::min<std::size_t>(4, fake.terminal.lines.size()),
                 fake.terminal.lines.end());
  }
  bool shown(const std::string& line) const {
    const Lines& all = fake.terminal.lines;
    return std::find(all.begin(), all.end(), line) != all.end();
  }
};

bool starts_with(const std::string& text, const std::string& prefix) {
  // Searching backwards from position 0 can match at the very start only, so a prefix found later
  // in the text does not count.
  return text.rfind(prefix, 0) == 0;
}

// The complete screen, blank lines included. It is compared as a whole, so a changed option or
// exit code in the program's text must be changed here as well.
const Lines kUsage = {
    "Usage: Korvalin [/C<Config>] [/NOWAIT] [--dry-run] [--adopt | --renumber]",
    "",
    "       /C<Config>:          Name of Korvalin configuration file",
    "       /NOWAIT:             Korvalin will not wait after completion",
    "       --dry-run:           Convert and compare, but write nothing",
    "       --adopt:             Take board numbers from the existing MAREAS.DAT",
    "       --renumber:          Number the boards afresh on a first run",
    "       --version:           Show the version and the default database directory",
    "       --help, /?:          Show this screen",
    "",
    "Exit codes: 0 done (a dry run: nothing would change), 1 a dry run that would",
    "            change MAREAS.DAT, 5 failed",
    "",
};

TEST(MainRoutine, UsageShowsItsLinesAndEndsWithZeroWithoutClosingLines) {
  // A request for help wins over the rest of the command line, wherever it stands: "/garbage"
  // after it and "/x" before it are not reported as unknown. Letter case and trailing blanks do
  // not matter.
  for (const Lines& words :
       {Lines{"/?", "/garbage"}, Lines{"?"}, Lines{"/? "}, Lines{"?  "}, Lines{"--help"},
        Lines{"-h"}, Lines{"-?"}, Lines{"/NOWAIT", "--HELP"}, Lines{"--dry-run", "/x", "-H"}}) {
    SCOPED_TRACE(words.back());
    PlainTool t;
    EXPECT_EQ(t.run(words), 0);
    // Nobody is asked for a key the run does not wait for.
    EXPECT_EQ(t.messages(), kUsage);
  }
}

TEST(MainRoutine, AtAKeyboardTheUsageScreenAsksForTheKeyItWaitsFor) {
  PlainTool t;
  // Lines as in plain mode, but with somebody there to press a key.
  t.fake.terminal.keyboard_in_plain = true;
  // Pressed beforehand, so that the wait finds a key.
  t.fake.keys.press('x');
  EXPECT_EQ(t.run({"/?"}), 0);
  Lines want = kUsage;
  want.push_back("Press any key to continue.");
  EXPECT_EQ(t.messages(), want);
}

TEST(MainRoutine, VersionPrintsTheVersionLineAndTheBuildsDefaultDatabaseAndNothingElse) {
  struct Case {
    bool plain;
    const char* build_database;
    const char* program;
    const char* database_line;
  };
  // The directory is the program's path up to its last separator, so "/korvalin" leaves "/". A
  // directory named by the build replaces it and gets a closing slash if it has none. Byte 81 is
  // u-umlaut in code page 437 and is printed as the UTF-8 bytes C3 BC.
  const Case cases[] = {
      {true, "", "/opt/korvalin/korvalin", "Default DATABASE: /opt/korvalin/\n"},
      {false, "", "C:\\BBS\\korvalin.exe", "Default DATABASE: C:\\BBS\\\n"},
      {true, "", "/korvalin", "Default DATABASE: /\n"},
      // As the run takes it: code page 437 from a Windows host, UTF-8 from a Linux one.
      {true, "", "C:\\Z\x81rich\\korvalin.exe", "Default DATABASE: C:\\Z\xC3\xBCrich\\\n"},
      {true, "", "/srv/Z\xC3\xBCrich/korvalin", "Default DATABASE: /srv/Z\xC3\xBCrich/\n"},
      {true, "", "", "Default DATABASE: the program's directory, which cannot be found\n"},
      {true, "/var/lib/korvalin", "/opt/korvalin/korvalin",
       "Default DATABASE: /var/lib/korvalin/\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.database_line);
    FakeSystem fake;
    fake.info.program = c.program;
    fake.terminal.plain_mode = c.plain;
    // Names a log, so that the check on the paths below can show that the log was not even
    // created.
    fake.fs.put("KORVALIN.INI", "[SETTINGS]\r\nLOGNAME=K.LOG\r\n");
    app::Epilogue epilogue;
    // "--Version" is recognised in mixed case and after another word.
    EXPECT_EQ(app::run_tool(fake.sys, {"/NOWAIT", "--Version"}, epilogue, {c.build_database}), 0);
    EXPECT_EQ(
        epilogue.out,
        std::string("Korvalin V1.00\xC3\x9F-2 (7-May-97), FMail to Concord area converter\n") +
            c.database_line);
    EXPECT_EQ(epilogue.err, "");
    EXPECT_TRUE(fake.terminal.lines.empty());
    EXPECT_EQ(fake.terminal.shows, 0) << "the screen is not touched";
    // Comparing the full set of paths also catches a database or a report file, not just a log.
    EXPECT_EQ(fake.fs.paths(), (std::set<std::string>{"KORVALIN.INI"})) << "no log";
  }
}

// A program run from its build tree keeps its files beside itself; an installed one keeps them in
// the directory its build names and never writes where it lies.
TEST(MainRoutine, TheBuildsDefaultDatabaseTakesThePlaceOfTheProgramDirectory) {
  struct Case {
    const char* build_database;
    const char* database_setting;
    const char* table;  // where AREAS.FDD is made
  };
  // In order of precedence from the weakest: the program's own directory, the directory named by
  // the build, the DATABASE setting. A closing slash on the build's directory makes no difference.
  const Case cases[] = {
      {"", "", "/opt/korvalin/AREAS.FDD"},
      {"/var/lib/korvalin", "", "/var/lib/korvalin/AREAS.FDD"},
      {"/var/lib/korvalin/", "DATABASE=/srv/bbs\r\n", "/srv/bbs/AREAS.FDD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    PlainTool t;
    // KEEPBOARDNUMBERS makes the run create an area database, without which there would be no
    // AREAS.FDD to look for.
    t.fake.fs.put("KORVALIN.INI",
                  std::string("[SETTINGS]\r\nKEEPBOARDNUMBERS=YES\r\n") + c.database_setting);
    app::Epilogue epilogue;
    EXPECT_EQ(app::run_tool(t.fake.sys, {"/NOWAIT"}, epilogue, {c.build_database}), 0);
    EXPECT_TRUE(t.fake.fs.has(c.table));
    // True for a non-empty string. The program's directory must then stay empty even where
    // DATABASE overrules the build's directory.
    if (*c.build_database) {
      for (const std::string& path : t.fake.fs.paths())
        EXPECT_FALSE(starts_with(path, "/opt/korvalin/")) << path;
    }
  }
}

TEST(MainRoutine, AnInstalledProgramsErrorReportGoesToItsDirectoryThenToStandardError) {
  for (const bool directory_takes_it : {true, false}) {
    SCOPED_TRACE(directory_takes_it ? "filed" : "standard error");
    PlainTool t;
    t.fake.fs.put("KORVALIN.INI", "[SETTINGS]\r\nKEEPBOARDNUMBERS=YES\r\n");
    t.fake.fs.put("/var/lib/korvalin/AREAS.FDD", "no table");  // a damaged table
    // Refusing this one file leaves standard error as the last place for the report.
    if (!directory_takes_it) t.fake.faults.fail_create("/var/lib/korvalin/KORVALIN.ERR");
    app::Epilogue epilogue;
    EXPECT_EQ(app::run_tool(t.fake.sys, {"/NOWAIT"}, epilogue, {"/var/lib/korvalin/"}), 5);
    EXPECT_TRUE(
        t.shown(directory_takes_it
                    ? "! Runtime error detected, see file /var/lib/korvalin/KORVALIN.ERR"
                    : "! Runtime error detected, the error report follows on standard error"));
    EXPECT_EQ(t.fake.fs.has("/var/lib/korvalin/KORVALIN.ERR"), directory_takes_it);
    // The report appears in exactly one place: in the file, or in the epilogue's error text when
    // the file cannot be made.
    EXPECT_EQ(epilogue.err.find("[Error]\n") != std::string::npos, !directory_takes_it);
    // The program's own directory is not used as a fallback in either case.
    EXPECT_FALSE(t.fake.fs.has("/opt/korvalin/KORVALIN.ERR"));
  }
}

TEST(MainRoutine, BadWordsAreAllReportedAndEndTheRunWithFiveAndNoLog) {
  PlainTool t;
  t.fake.fs.put("KORVALIN.INI", "[SETTINGS]\r\nLOGNAME=K.LOG\r\n");
  EXPECT_EQ(t.run({"/X", "/y", "/third"}), 5);
  const Lines m = t.messages();
  // Three bad words and three closing lines. The lines on the environment and the configuration
  // file are absent, so the run ended before it came to them.
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[0], "! Unknown parameter: /X");
  EXPECT_EQ(m[1], "! Unknown parameter: /y");
  EXPECT_EQ(m[2], "! Unknown parameter: /third");
  EXPECT_EQ(m[3], "! Operation failed!");
  EXPECT_EQ(m[4], "+ Exiting at errorlevel 5");
  EXPECT_TRUE(starts_with(m[5], "+ Korvalin active for ")) << m[5];
  EXPECT_FALSE(t.fake.fs.has("K.LOG"));
}

TEST(MainRoutine, CommandLineWords) {
  struct Case {
    Lines words;
    int code;
    const char* config_message;  // the configuration file the run looked for
  };
  // A name after /C without an extension gets .INI, so "mine" becomes mine.INI while mine.cfg
  // stays as it is. Words must match as a whole: /NOWAITX is unknown rather than /NOWAIT with
  // something behind it. Missing default configuration is a warning and the run still ends with 0.
  const Case cases[] = {
      {{}, 0, "? Config-file KORVALIN.INI not found, using defaults"},
      {{"/nowait"}, 0, "? Config-file KORVALIN.INI not found, using defaults"},
      // A configuration file named on the command line must be there.
      {{"/cmine"}, 5, "! Config-file mine.INI not found, exiting..."},
      {{"/Cmine.cfg", "/NOWAIT"}, 5, "! Config-file mine.cfg not found, exiting..."},
      {{"/C"}, 5, "! /C needs the configuration file's name right after it, as in /CKORVALIN.INI"},
      {{"/NOWAIT", "/?"},
       0,
       "Usage: Korvalin [/C<Config>] [/NOWAIT] [--dry-run] [--adopt | --renumber]"},
      {{"/CKORVALIN", "/NOWAIT", "--dryrun"}, 5, "! Unknown parameter: --dryrun"},
      {{"--adopt", "--renumber"}, 5, "! --adopt and --renumber cannot be used together"},
      {{"/NOWAITX"}, 5, "! Unknown parameter: /NOWAITX"},
      // Quoted words from a batch file: trailing blanks do not count, leading ones do.
      {{"/NOWAIT ", "/nowait  "}, 0, "? Config-file KORVALIN.INI not found, using defaults"},
      {{" /NOWAIT"}, 5, "! Unknown parameter:  /NOWAIT"},
      {{"--adopt", "--dry-run", "/NOWAIT", "/bad"}, 5, "! Unknown parameter: /bad"},
      // Every word counts, wherever it stands.
      {{"--dry-run", "/Cnothere", "/NOWAIT", "--adopt"},
       5,
       "! Config-file nothere.INI not found, exiting..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config_message);
    PlainTool t;
    EXPECT_EQ(t.run(c.words), c.code);
    EXPECT_TRUE(t.shown(c.config_message));
  }
}

TEST(MainRoutine, AMissingNamedConfigurationFileEndsTheRunBeforeAnythingIsConverted) {
  PlainTool t;
  EXPECT_EQ(t.run({"/Cnothere.ini", "/NOWAIT"}), 5);
  const Lines m = t.messages();
  // Two lines on the environment, the refusal and three closing lines. Index 2 below relies on the
  // fake having enough memory, since a memory warning would come before the refusal.
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[2], "! Config-file nothere.ini not found, exiting...");
  EXPECT_EQ(m[3], "! Operation failed!");
  EXPECT_EQ(m[4], "+ Exiting at errorlevel 5");
  EXPECT_TRUE(starts_with(m[5], "+ Korvalin active for ")) << m[5];
  EXPECT_FALSE(t.fake.fs.has("M:\\VELDRUN\\MAREAS.DAT")) << "the defaults are not used";
}

TEST(MainRoutine, ASuccessfulRunReportsTheEnvironmentAndNoErrorlevel) {
  PlainTool t;
  // One below the limit: 149 brings the warning, and 150 in the second run does not.
  t.fake.info.memory_kb = 149;
  EXPECT_EQ(t.run({"/NOWAIT"}), 0);
  const Lines m = t.messages();
  ASSERT_GE(m.size(), 4u);
  EXPECT_EQ(m[0], "+ Using: DOS V6.22");
  EXPECT_EQ(m[1], "+ Available base memory: 149k");
  EXPECT_EQ(m[2], "? Quite low on base memory, should be more than 150k");
  EXPECT_TRUE(starts_with(m.back(), "+ Korvalin active for ")) << m.back();
  // The errorlevel line belongs to failed runs, so a run ending with 0 must not show it.
  for (const std::string& line : m) EXPECT_FALSE(starts_with(line, "+ Exiting at errorlevel"));

  PlainTool enough;
  enough.fake.info.memory_kb = 150;
  enough.fake.info.dos_version = 0;  // no DOS underneath: the host's own name
  enough.run({"/NOWAIT"});
  EXPECT_EQ(enough.messages()[0], "+ Using: Linux 6.1.0-test");
  EXPECT_FALSE(enough.shown("? Quite low on base memory, should be more than 150k"));
}

TEST(MainRoutine, TheDurationIsPositiveAcrossMidnight) {
  PlainTool t;
  // Two seconds before midnight, with half a second added at each reading, the clock passes
  // midnight after a few readings. A plain end minus start would then be negative: from 86398 to 1
  // gives -86397, and adding a day's 86400 seconds gives the true 3.
  t.fake.clock.set(23, 59, 58);
  t.fake.clock.tick_per_reading(0.5);
  t.run({"/NOWAIT"});
  const std::string last = t.messages().back();
  ASSERT_TRUE(starts_with(last, "+ Korvalin active for ")) << last;
  // The prefix "+ Korvalin active for " is 22 characters long, and std::stod stops by itself at
  // the blank before "seconds".
  const double seconds = std::stod(last.substr(22));
  EXPECT_GT(seconds, 0);
  EXPECT_LT(seconds, 86400);
  EXPECT_TRUE(last.size() > 11 && last.substr(last.size() - 8) == " seconds");
}

TEST(MainRoutine, BirthdayGreetingOnSixteenthApril) {
  struct Case {
    int year;
    const char* line;
  };
  // The age counts from 1974: 1999 gives 25, 1985 gives 11 and 1986 gives 12. The ending expected
  // here follows the last digit alone, hence "11st" and "12nd".
  const Case cases[] = {{1999, "+ It's my 25th birthday today, gimme a netmail :-)"},
                        {1985, "+ It's my 11st birthday today, gimme a netmail :-)"},
                        {1986, "+ It's my 12nd birthday today, gimme a netmail :-)"}};
  for (const Case& c : cases) {
    PlainTool t;
    t.fake.clock.set_date(c.year, 4, 16, 5);
    t.run({"/NOWAIT"});
    EXPECT_TRUE(t.shown(c.line)) << c.line;
  }
}

TEST(MainRoutine, ABreakKeyDuringTheRunEndsWithFiveAndTheClosingLinesOnce) {
  PlainTool t;
  // The key comes once the run is under way, not before it starts, so the break is noticed between
  // two steps of its work.
  t.fake.keys.press_after(3, platform::kAltC);
  EXPECT_EQ(t.run({"/NOWAIT"}), 5);
  const Lines m = t.messages();
  // Counts whole equal lines. Exactly one of each shows that the break and the normal end do not
  // both print the closing lines.
  const auto count = [&](const std::string& line) { return std::count(m.begin(), m.end(), line); };
  EXPECT_EQ(count("! Ctrl-Break detected, aborting..."), 1);
  EXPECT_EQ(count("! Operation failed!"), 1);
  EXPECT_EQ(count("+ Exiting at errorlevel 5"), 1);
}

TEST(MainRoutine, TheClosingWaitLastsFiveSecondsOrUntilAKeyInTerminalMode) {
  FakeSystem waits;
  with_fmail(waits);
  EXPECT_EQ(app::run_tool(waits.sys, {}), 0);
  // The tolerance leaves room for a wait made of short steps.
  EXPECT_NEAR(waits.keys.waited_seconds(), 5.0, 0.25);

  FakeSystem pressed;
  with_fmail(pressed);
  pressed.keys.press('k');  // already waiting: CHECKABORT sees it but it is no break key
  EXPECT_EQ(app::run_tool(pressed.sys, {}), 0);
  // Measures time, not calls: a wait may well have been begun, but the key already there ended it
  // at once. The /NOWAIT and plain runs below are stricter and expect no wait at all.
  EXPECT_EQ(pressed.keys.waited_seconds(), 0);

  FakeSystem nowait;
  with_fmail(nowait);
  app::run_tool(nowait.sys, {"/NOWAIT"});
  EXPECT_EQ(nowait.keys.waits(), 0);

  support::FakeSystem plain;
  plain.terminal.plain_mode = true;
  with_fmail(plain);
  app::run_tool(plain.sys, {});
  EXPECT_EQ(plain.keys.waits(), 0) << "nobody can press a key in plain mode";
}

TEST(MainRoutine, LinesAtAKeyboardKeepTheClosingWaitAndTheUsageWait) {
  // A terminal that cannot show the screen: lines as in plain mode, keys as in terminal mode.
  FakeSystem small;
  small.terminal.plain_mode = true;
  small.terminal.keyboard_in_plain = true;
  with_fmail(small);
  EXPECT_EQ(app::run_tool(small.sys, {}), 0);
  EXPECT_NEAR(small.keys.waited_seconds(), 5.0, 0.25);
  EXPECT_EQ(small.terminal.shows, 0);
  ASSERT_GE(small.terminal.lines.size(), 2u);
  // Second from the end, since the prompt comes after the closing line. The size check above keeps
  // this index valid.
  EXPECT_TRUE(starts_with(small.terminal.lines.end()[-2], "+ Korvalin active for "));
  EXPECT_EQ(small.terminal.lines.back(), "Press a key, or wait 5 seconds");
  // Each entry of flushed_at is the number of lines already out at that flush. If the last one
  // equals the line count, the prompt was visible before the wait and not left in a buffer.
  EXPECT_EQ(small.terminal.flushed_at.back(), small.terminal.lines.size()) << "out before the wait";

  // Broken off: back to the prompt at once.
  FakeSystem broken;
  broken.terminal.plain_mode = true;
  broken.terminal.keyboard_in_plain = true;
  with_fmail(broken);
  broken.keys.press_after(3, platform::kAltC);
  EXPECT_EQ(app::run_tool(broken.sys, {}), 5);
  // A break skips the closing wait even though there is a keyboard and /NOWAIT was not given, so
  // the prompt for a key is missing too.
  EXPECT_EQ(broken.keys.waits(), 0);
  EXPECT_TRUE(starts_with(broken.terminal.lines.back(), "+ Korvalin active for "));

  // No FMail files are needed, as the usage screen ends the run before anything is read.
  FakeSystem usage;
  usage.terminal.plain_mode = true;
  usage.terminal.keyboard_in_plain = true;
  usage.keys.press('k');
  EXPECT_EQ(app::run_tool(usage.sys, {"/?"}), 0);
  EXPECT_EQ(usage.keys.waits(), 1);
  EXPECT_EQ(usage.terminal.lines.back(), "Press any key to continue.");
}

TEST(MainRoutine,
     GatheredLinesAreFlushedBeforeAWaitBeforeTheClosingLinesOnARuntimeErrorAndAtTheEnd) {
  // The index of the first line starting so, which is also the number of lines before it.
  const auto index_of = [](const Lines& lines, const std::string& start) {
    return static_cast<std::size_t>(
        std::find_if(lines.begin(), lines.end(),
                     [&](const std::string& l) { return starts_with(l, start); }) -
        lines.begin());
  };
  // Flushed with `shown` lines out before the flush, counting from the line starting so.
  const auto flushed_at = [&](const FakeSystem& fake, const std::string& start, std::size_t shown) {
    // For a line at index 7, `shown` 0 asks for a flush at 7, with all earlier lines out but not
    // this one. `shown` 1 asks for a flush at 8, with this line out as well.
    const std::vector<std::size_t>& at = fake.terminal.flushed_at;
    return std::find(at.begin(), at.end(), index_of(fake.terminal.lines, start) + shown) !=
           at.end();
  };
  PlainTool done;
  // A log must be named, or there would be no opening of it to flush for.
  done.fake.fs.put("KORVALIN.INI", "[SETTINGS]\r\nLOGNAME=k.log\r\n");
  EXPECT_EQ(done.run({"/NOWAIT"}), 0);
  const FakeSystem& d = done.fake;
  // The log's open may wait for the reader of a FIFO: the message that opens it is out.
  EXPECT_TRUE(flushed_at(d, "+ Opening FMail-configuration file", 1));
  EXPECT_TRUE(flushed_at(d, "+ Korvalin active for ", 0));
  EXPECT_EQ(d.terminal.flushed_at.back(), d.terminal.lines.size());

  PlainTool broken;
  broken.fake.keys.press_after(5, platform::kCtrlC);
  EXPECT_EQ(broken.run({"/NOWAIT"}), 5);
  EXPECT_TRUE(flushed_at(broken.fake, "! Operation failed!", 0));

  PlainTool failed;
  // Without KEEPBOARDNUMBERS the held table would not be opened and the run would not fail.
  failed.fake.fs.put("KORVALIN.INI", "[SETTINGS]\r\nKEEPBOARDNUMBERS=YES\r\n");
  failed.fake.fs.put("/opt/korvalin/AREAS.FDD", "");
  failed.fake.fs.hold_exclusively("/opt/korvalin/AREAS.FDD");  // a runtime error
  EXPECT_EQ(failed.run({"/NOWAIT"}), 5);
  EXPECT_TRUE(flushed_at(failed.fake, "! Runtime error detected, see file ", 0));
}

TEST(MainRoutine, TheTerminalGetsTheOutcomeOnceTheWindowIsGone) {
  FakeSystem fake;  // a terminal; no FMail files
  // Below the limit, so that a warning from early in the run is among the lines to be kept.
  fake.info.memory_kb = 100;
  EXPECT_EQ(app::run_tool(fake.sys, {"/NOWAIT"}), 5);
  ASSERT_TRUE(fake.terminal.outcome.has_value());
  const Lines& outcome = *fake.terminal.outcome;
  // Warnings, errors and the closing lines survive the window. Ordinary progress lines, such as
  // the one naming the system in use, do not.
  ASSERT_EQ(outcome.size(), 6u);
  EXPECT_EQ(outcome[0], "? Quite low on base memory, should be more than 150k");
  EXPECT_EQ(outcome[1], "? Config-file KORVALIN.INI not found, using defaults");
  EXPECT_EQ(outcome[2], "! Cannot find FMail-configuration file M:\\FMAIL\\FMAIL.CFG");
  EXPECT_EQ(outcome[3], "! Operation failed!");
  EXPECT_EQ(outcome[4], "+ Exiting at errorlevel 5");
  EXPECT_TRUE(starts_with(outcome[5], "+ Korvalin active for ")) << outcome[5];

  FakeSystem usage;
  usage.keys.press('k');  // ends the usage screen's wait
  app::run_tool(usage.sys, {"/?"});
  // Comparing an optional with a value is true only if it holds one, so an empty outcome must
  // really have been handed over.
  EXPECT_EQ(usage.terminal.outcome, Lines{}) << "the usage screen leaves nothing behind";
}

TEST(MainRoutine, TheScreenEndsWithTheBannerAndTheWindowGone) {
  // There are no FMail files, so this run fails. The screen must be left in order all the same.
  FakeSystem fake;
  fake.terminal.start_rows = 40;
  app::run_tool(fake.sys, {"/NOWAIT"});
  ASSERT_TRUE(fake.terminal.last_shown.has_value());
  const screen::VirtualScreen& s = *fake.terminal.last_shown;
  EXPECT_EQ(s.rows(), 40) << "80 columns: the row count stays";
  // Positions are row, then column. The two codes are opposite corners of a frame in code page
  // 437, so the banner fills rows 0 to 3 over all 80 columns, and the cursor ends on row 4, the
  // first free one.
  EXPECT_EQ(s.at(0, 0).ch, 0xD5);
  EXPECT_EQ(s.at(3, 79).ch, 0xBE);
  EXPECT_EQ(s.at(1, 2).ch, 'K');
  EXPECT_EQ(s.at(4, 79).ch, ' ') << "status window removed";
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_EQ(s.cursor_row(), 4);

  FakeSystem narrow;
  narrow.terminal.start_columns = 132;
  app::run_tool(narrow.sys, {"/NOWAIT"});
  // Another width than 80 columns is changed to 80 by 25, where an 80-column screen kept its 40
  // rows.
  EXPECT_EQ(narrow.terminal.last_shown->columns(), 80);
  EXPECT_EQ(narrow.terminal.last_shown->rows(), 25);
}

}  // namespace

namespace {

TEST(MainRoutine, EscapeSequencesInFmailTextsReachMareasDatButNotTheLog) {
  support::FakeSystem fake;
  fake.terminal.plain_mode = true;
  fake.fs.put("KORVALIN.INI", "[SETTINGS]\r\nLOGNAME=k.log\r\nFMAIL=/f\r\nCONCORD=/c\r\n");
  support::FmailAreaFile ar;
  support::FmailArea area;
  // Holds an escape and a bell character. A terminal showing the log unfiltered would obey such a
  // sequence, here one that sets the window title.
  area.tag = "EVIL\x1b]2;owned\x07";
  area.comment = "Clears \x1b[2J";
  area.board = 1;
  ar.areas.push_back(area);
  support::write_fmail(fake.fs, "/f/", {}, ar);
  ASSERT_EQ(app::run_tool(fake.sys, {"/NOWAIT"}), 0);
  const std::string log = *fake.fs.get("K.LOG");
  // Each control character becomes one "?", while the printable rest of the sequence stays
  // readable.
  EXPECT_NE(log.find("  Found area EVIL?]2;owned? (Clears ?[2J)\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
  const std::string mareas = *fake.fs.get("/c/MAREAS.DAT");
  EXPECT_NE(mareas.find("EVIL\x1b]2;owned\x07"), std::string::npos) << "kept as FMail has it";
  EXPECT_NE(mareas.find("Clears \x1b[2J"), std::string::npos);
}

TEST(MainRoutine, WithOnlyErrorsLoggedTheClosingLineIsLoggedButNotTheErrorlevel) {
  support::FakeSystem fake;
  fake.terminal.plain_mode = true;
  // These four lines are 53 bytes long (12, 15, 13 and 13). The search for "Reading 53 bytes from
  // file" below depends on that, so another setting here needs a new number there. The 28 added to
  // the position is the length of that text with its line end.
  fake.fs.put("KORVALIN.INI", "[SETTINGS]\r\nLOGNAME=k.log\r\nLOGLEVELS=!\r\nFMAIL=/none\r\n");
  EXPECT_EQ(app::run_tool(fake.sys, {"/NOWAIT"}), 5);
  const std::string log = *fake.fs.get("K.LOG");
  // Lines issued while the configuration was read were filtered by the levels then in force.
  const std::string body = log.substr(log.find("Reading 53 bytes from file\r\n") + 28);
  // Between the reading of the configuration and the closing line there may be these two errors
  // and nothing else. The closing line is in the log despite its "+" level, which LOGLEVELS leaves
  // out.
  EXPECT_EQ(body.substr(0, body.find("+ 12:00:00  Korvalin active for ")),
            "! 12:00:00  Cannot find FMail-configuration file /none/FMAIL.CFG\r\n"
            "! 12:00:00  Operation failed!\r\n");
  EXPECT_EQ(log.find("Exiting at errorlevel"), std::string::npos);
  // " seconds" and the line end make 10 characters, so the closing line is also the last in the
  // log.
  EXPECT_EQ(log.substr(log.size() - 10), " seconds\r\n");
}

}  // namespace

/*
 * Feeds configuration files to read_configuration through a fake file system and checks the values
 * stored, the exact messages and the returned Result. Values land in two places: most in the
 * Settings and GroupTables passed in, LOGNAME and DATABASE in the run's own state. A refused
 * setting or group line is reported with its number and the reading goes on, while a file that
 * cannot be opened or read through gives kFailed. Most tests go through the fixture's read, which
 * checks the fixed opening and closing messages and hands back the rest.
 */
#include "config/config_reader.h"

#include <gtest/gtest.h>

#include "support/run_fixture.h"

namespace {

using support::PlainRun;

std::string crlf_lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

struct ConfigReader : testing::Test {
  PlainRun r;
  config::Settings settings;
  config::GroupTables groups;

  // Reads `bytes` as KORVALIN.INI; the messages between the file size and the closing line.
  std::vector<std::string> read(const std::string& bytes) {
    r.fake.fs.put("KORVALIN.INI", bytes);
    EXPECT_EQ(r.run.read_configuration("KORVALIN.INI", settings, groups), report::Result::kDone);
    const std::vector<std::string>& all = r.lines();
    // Not ASSERT: that returns without a value, which a function returning a vector cannot do. The
    // size test after it keeps the indexing below within bounds.
    EXPECT_GE(all.size(), 4u);
    if (all.size() < 4) return all;
    EXPECT_EQ(all[0], "+ Opening configuration file KORVALIN.INI");
    EXPECT_EQ(all[1], "+ File opened, file size is " + std::to_string(bytes.size()));
    EXPECT_EQ(all[2], "- Reading " + std::to_string(bytes.size()) + " bytes from file");
    EXPECT_EQ(all.back(), "+ Closing configuration file");
    // Drops the three opening lines and the closing one. An empty file brings no "Reading" line,
    // so the test for it checks the messages itself.
    return {all.begin() + 3, all.end() - 1};
  }
};

TEST_F(ConfigReader, MissingFileKeepsTheDefaults) {
  EXPECT_EQ(r.run.read_configuration("KORVALIN.INI", settings, groups), report::Result::kDone);
  EXPECT_EQ(r.lines(),
            std::vector<std::string>{"? Config-file KORVALIN.INI not found, using defaults"});
  EXPECT_EQ(settings.FMAIL, "M:\\FMAIL\\");
  EXPECT_FALSE(groups.echo_group(1).CGROUP.has_value());
}

TEST_F(ConfigReader, EmptyFileOpensReportsItsSizeAndCloses) {
  r.fake.fs.put("KORVALIN.INI", "");
  EXPECT_EQ(r.run.read_configuration("KORVALIN.INI", settings, groups), report::Result::kDone);
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"+ Opening configuration file KORVALIN.INI",
                                                 "+ File opened, file size is 0",
                                                 "+ Closing configuration file"}));
  EXPECT_EQ(settings.CONCORD, "M:\\VELDRUN\\");
}

TEST_F(ConfigReader, SettingsWithSectionsInAnyCaseTabsAndComments) {
  const std::vector<std::string> messages = read(crlf_lines({
      "; Korvalin setup",
      "[Settings]",
      "\tFMAIL\t=\td:\\fmail\t; where FMail lives",
      "",
      "COLOR=YES ; my comment",
      "LogName = korvalin.log",
      "DIRRESERVE=150",
      "STRUCTURED=YES",
      "STRUCTURED=perhaps",
      "RESERVEAREAS=10",
      "RESERVEAREAS=20",
      "Bogus=1",
      "no equals sign here",
      "   ;only a comment",
  }));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "? Incorrect setting, line 7: DIRRESERVE=150",
                          "? Incorrect setting, line 9: STRUCTURED=perhaps",
                          "? Incorrect setting, line 12: Bogus=1",
                          "? Incorrect setting, line 13: no equals sign here",
                      }));
  // Tabs and blanks around key and value are dropped, the comment after the semicolon is cut, and
  // a path without a closing separator gets one.
  EXPECT_EQ(settings.FMAIL, "d:\\fmail\\");
  EXPECT_EQ(r.run.state().LOGNAME, "korvalin.log");
  EXPECT_TRUE(settings.STRUCTURED);  // the last valid line counts
  EXPECT_EQ(settings.RESERVEAREAS, 20);
  EXPECT_EQ(settings.DIRRESERVE, 0);
}

TEST_F(ConfigReader, LinesOutsideAKnownSectionAreIgnored) {
  const std::vector<std::string> messages = read(crlf_lines({
      "FMAIL=C:\\EARLY",
      "[ SETTINGS ]",
      "FMAIL=C:\\UNDER_BAD",
      "[settings] x",
      "CONCORD=C:\\ALSO_BAD",
      "[settings]",
      "CONCORD=c:\\good",
      "[Misc]",
  }));
  // A heading counts in any letter case, but not with blanks inside the brackets or text after
  // them. The lines below such a heading are ignored until a known one comes, as is a line before
  // the first heading.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "? Ignored configuration file line 1 due to unknown section",
                          "? Unkown section in config-file, line 2: [ SETTINGS ], ignored",
                          "- Did you mean [SETTINGS]?",
                          "? Ignored configuration file line 3 due to unknown section",
                          "? Unkown section in config-file, line 4: [SETTINGS] X, ignored",
                          "- Did you mean [SETTINGS]?",
                          "? Ignored configuration file line 5 due to unknown section",
                          "? Unkown section in config-file, line 8: [MISC], ignored",
                      }));
  EXPECT_EQ(settings.FMAIL, "M:\\FMAIL\\");
  EXPECT_EQ(settings.CONCORD, "c:\\good\\");
}

TEST_F(ConfigReader, GroupLinesSetWholeEntriesOrSayWhyNot) {
  const std::vector<std::string> messages = read(crlf_lines({
      "[EchoGroups]", "A ABCD Local   areas ",
      "B BBB",        "C CCC   First",
      "C CC",  // replaces C as a whole, name included
      "a ABC",        "AB ABC",
      "[ABC",  // a section line, not a group
      "[ECHOGROUPS]", "Z",
      "@ XYZ",        "Z\tZZZ\tTabbed name",
      "[NetGroups]",  "x NET Net zero",
      "3.7 N3",       "31 TOP",
      "32 NET",       "31.5 NET",
      "-1 NET",       "7",
      "8 TOOLONG",
  }));
  // Net IDs are read as numbers: x gives 0 and 3.7 gives 3. The range applies to the value with
  // its fraction, so 31.5 is refused although it would cut to 31. A group string that is too long
  // is only warned about and is stored cut to three characters.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "? Concord group string ABCD is too long, truncated line 2",
                          "? FMail group ID must be between A and Z, line 6",
                          "? FMail group ID AB is too long, line 7",
                          "? Unkown section in config-file, line 8: [ABC, ignored",
                          "? Not enough arguments for [EchoGroups], line 10",
                          "? FMail group ID must be between A and Z, line 11",
                          "? FMail net-group ID 32 is not between 0 and 31, line 17",
                          "? FMail net-group ID 31.5 is not between 0 and 31, line 18",
                          "? FMail net-group ID -1 is not between 0 and 31, line 19",
                          "? Not enough arguments for [NetGroups], line 20",
                          "? Concord group string TOOLONG is too long, truncated line 21",
                      }));
  struct Want {
    const config::GroupEntry& entry;
    const char* name;
    const char* cgroup;
  };
  // Net entries sit one above their ID, since the table counts from 1: ID 0 is net_group(1) and ID
  // 31 is net_group(32).
  const Want wants[] = {
      {groups.echo_group(1), "Local   areas", "ABC"},
      {groups.echo_group(2), "", "BBB"},
      {groups.echo_group(3), "", "CC"},
      {groups.echo_group(26), "Tabbed name", "ZZZ"},
      {groups.net_group(1), "Net zero", "NET"},
      {groups.net_group(4), "", "N3"},
      {groups.net_group(32), "", "TOP"},
      {groups.net_group(9), "", "TOO"},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(w.cgroup);
    // A group line without a name stores an empty name, not an absent one; that is how the second
    // line for C removes the name First.
    EXPECT_EQ(w.entry.GROUPNAME, std::optional<std::string>(w.name));
    EXPECT_EQ(w.entry.CGROUP, std::optional<std::string>(w.cgroup));
  }
  EXPECT_FALSE(groups.echo_group(4).CGROUP.has_value());
  // The line "7" has an ID but no group string, so its entry, number 8, stays unset.
  EXPECT_FALSE(groups.net_group(8).CGROUP.has_value());
}

TEST_F(ConfigReader, EnvironmentReferencesAreExpandedBeforeTheLineIsRead) {
  // SECTION holds a whole heading, so the settings below are accepted only if expansion comes
  // before the line is told apart as heading or setting.
  r.fake.info.environment = {{"OS", "OS2"}, {"TEMP", "C:\\TMP"}, {"SECTION", "[SETTINGS]"}};
  const std::vector<std::string> messages = read(crlf_lines({
      "%SECTION%",
      "%OS=OS2%LOGNAME=%TEMP%\\kv.log",
      "%OS#OS2%FMAIL=C:\\NOT_ON_OS2",
      "%UNSET%",
      "PARENTDIRNAME=%OS% parent ; %TEMP%",
      "DIRRESERVE=%UNSET%x",
      "%NOTSET=%%NOTSET#x%; a condition on an unset variable says nothing",
  }));
  // A plain reference to an unset variable still expands to nothing, but is reported.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "? Environment variable UNSET is not set, line 4",
                          "? Environment variable UNSET is not set, line 6",
                      }));
  // The condition %OS=OS2% holds and vanishes from the line, leaving a plain LOGNAME setting,
  // while %OS#OS2% fails and its FMAIL line is dropped without a message.
  EXPECT_EQ(r.run.state().LOGNAME, "C:\\TMP\\kv.log");
  EXPECT_EQ(settings.FMAIL, "M:\\FMAIL\\");
  EXPECT_EQ(settings.PARENTDIRNAME, "OS2 parent");
}

TEST_F(ConfigReader, FilesFromUnixAndWindowsEditorsReadLikeDosFiles) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The same four lines in three encodings. The splits in the literals end a hex escape before the
  // c or b that follows, which would otherwise count as a further hex digit.
  const Case cases[] = {
      {"CR LF, code page 437",
       "[SETTINGS]\r\nFMAIL=C:\\X\r\nPARENTDIRNAME=Zur\x81"
       "ck zur \x9A"
       "bersicht\r\nBAD\r\n"},
      {"LF, UTF-8",
       "[SETTINGS]\nFMAIL=C:\\X\nPARENTDIRNAME=Zur\xC3\xBC"
       "ck zur \xC3\x9C"
       "bersicht\nBAD\n"},
      {"mark, CR LF, UTF-8",
       "\xEF\xBB\xBF[SETTINGS]\r\nFMAIL=C:\\X\r\nPARENTDIRNAME=Zur\xC3\xBC"
       "ck zur \xC3\x9C"
       "bersicht\r\nBAD\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // read compares from the first message on, so those of the case before have to go, and
    // settings must not carry over its values.
    r.fake.terminal.lines.clear();
    settings = {};
    EXPECT_EQ(read(c.bytes), std::vector<std::string>{"? Incorrect setting, line 4: BAD"});
    EXPECT_EQ(settings.FMAIL, "C:\\X\\");
    EXPECT_EQ(settings.PARENTDIRNAME,
              "Zur\x81"
              "ck zur \x9A"
              "bersicht");
  }
}

TEST_F(ConfigReader, PathsOfAUtf8LineKeepItsSpellingAndItsTextsBecomeCodePage437) {
  const std::string zurich = "Z\xC3\xBCrich";
  const std::string lodz = "\xC5\x81\xC3\xB3\x64\xC5\xBA";  // Łódź
  r.fake.info.environment = {{"BBS", "/srv/bbs"}};
  const std::vector<std::string> messages = read(crlf_lines({
      "[SETTINGS]",
      "FMAIL=%BBS%/" + zurich + " ; \xC3\xBC",
      "CONCORD=C:\\" + lodz,
      "database = " + zurich + "\\db",
      "LOGNAME=" + lodz + ".log",
      "PARENTDIRNAME=" + zurich + " " + lodz,
      "DIRGROUP=\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC",
      "BAD=" + lodz,
  }));
  // Messages show the line in code page 437: "?" for the letters it lacks.
  EXPECT_EQ(messages, std::vector<std::string>{"? Incorrect setting, line 8: BAD=?\xA2\x64?"});
  // A path keeps the UTF-8 bytes of the line and gets the separator it already uses: a slash here,
  // a backslash for CONCORD and DATABASE.
  EXPECT_EQ(settings.FMAIL, "/srv/bbs/" + zurich + "/");
  EXPECT_EQ(settings.CONCORD, "C:\\" + lodz + "\\");
  EXPECT_EQ(r.run.state().DATABASE, zurich + "\\db\\");
  EXPECT_EQ(r.run.state().LOGNAME, lodz + ".log");
  // What goes into MAREAS.DAT is code page 437, cut by its characters.
  EXPECT_EQ(settings.PARENTDIRNAME, "Z\x81rich ?\xA2\x64?");
  // Four characters of two bytes each are converted first and then cut to three. Cutting the UTF-8
  // bytes to three would leave one and a half characters.
  EXPECT_EQ(settings.DIRGROUP, "\x81\x81\x81");

  // A line in code page 437 has no other spelling: its paths are its bytes.
  settings = {};
  r.fake.terminal.lines.clear();
  EXPECT_TRUE(read(crlf_lines({"[SETTINGS]", "FMAIL=Z\x81rich"})).empty());
  EXPECT_EQ(settings.FMAIL, "Z\x81rich/");
}

TEST_F(ConfigReader, LineNumbersTooLongForTheMessageBecomeAsterisks) {
  const auto blank_lines = [](std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "\r\n";
    return out;
  };
  const std::string bytes = "[SETTINGS]\r\n" + blank_lines(9997) +       // lines 1 to 9998
                            crlf_lines({"BAD", "BAD", "[NETGROUPS]"}) +  // 9999 to 10001
                            blank_lines(99998 - 10001) + crlf_lines({"99 X", "99 X"});

  r.fake.fs.put("KORVALIN.INI", bytes);
  EXPECT_EQ(r.run.read_configuration("KORVALIN.INI", settings, groups), report::Result::kDone);
  std::vector<std::string> warnings;
  for (const std::string& line : r.lines())
    if (line[0] == '?') warnings.push_back(line);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "? Incorrect setting, line 9999: BAD",
                          "? Incorrect setting, line ****: BAD",
                          "? FMail net-group ID 99 is not between 0 and 31, line 99999",
                          "? FMail net-group ID 99 is not between 0 and 31, line *****",
                      }));
}

TEST_F(ConfigReader, OverlongLineEndsTheReadingButKeepsWhatWasRead) {
  // No line end comes within the 32000 x, so reading stops there with a warning but still returns
  // kDone. STRUCTURED was set before it; SORTDIR=NO comes after it and is not reached.
  const std::string bytes =
      crlf_lines({"[SETTINGS]", "STRUCTURED=YES"}) + std::string(32000, 'x') + "\r\nSORTDIR=NO\r\n";
  r.fake.fs.put("KORVALIN.INI", bytes);
  EXPECT_EQ(r.run.read_configuration("KORVALIN.INI", settings, groups), report::Result::kDone);
  const std::vector<std::string>& all = r.lines();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2],
            "? End of line not found, current source file is corrupt, skipped");
  EXPECT_EQ(all.back(), "+ Closing configuration file");
  EXPECT_TRUE(settings.STRUCTURED);
  EXPECT_TRUE(settings.SORTDIR);
}

TEST_F(ConfigReader, FileThatCannotBeOpenedOrReadFailsTheReading) {
  {
    PlainRun p;
    p.fake.fs.put("MINE.INI", "[SETTINGS]\r\n");
    // The file exists, so this is an open error and not the missing file that falls back to
    // defaults.
    p.fake.faults.fail_open("MINE.INI");
    EXPECT_EQ(p.run.read_configuration("MINE.INI", settings, groups), report::Result::kFailed);
    EXPECT_EQ(p.lines(),
              (std::vector<std::string>{
                  "+ Opening configuration file MINE.INI",
                  "! Error opening configuration file, exiting...",
                  "- Cause: " + platform::cause_text(support::FaultyFileSystem::kIoError)}));
  }
  {
    PlainRun p;
    p.fake.fs.put("MINE.INI", "[SETTINGS]\r\nSTRUCTURED=YES\r\n");
    // 20 bytes are the 12 of the heading line and "STRUCTUR", so the setting is cut within its
    // key. The cause is a text of its own, not the system's error text that the failing read call
    // below brings.
    p.fake.fs.cut_reads_after("MINE.INI", 20);
    EXPECT_EQ(p.run.read_configuration("MINE.INI", settings, groups), report::Result::kFailed);
    const std::vector<std::string>& lines = p.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "! Error while reading, exiting...");
    EXPECT_EQ(lines.back(), "- Cause: the file got shorter while it was read");
    EXPECT_FALSE(settings.STRUCTURED);
  }
  {
    PlainRun p;
    p.fake.fs.put("MINE.INI", "[SETTINGS]\r\nSTRUCTURED=YES\r\n");
    p.fake.faults.fail(support::FaultyFileSystem::Call::kRead, "MINE.INI");
    EXPECT_EQ(p.run.read_configuration("MINE.INI", settings, groups), report::Result::kFailed);
    const std::vector<std::string>& lines = p.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "! Error while reading, exiting...");
    EXPECT_EQ(lines.back(),
              "- Cause: " + platform::cause_text(support::FaultyFileSystem::kIoError));
  }
}

TEST_F(ConfigReader, ANamedFileThatIsMissingFailsTheReading) {
  PlainRun p;
  // Without kEndRun a missing file is a warning that leaves the defaults in place; with it the
  // same absence is an error.
  EXPECT_EQ(p.run.read_configuration("MINE.INI", settings, groups, config::IfMissing::kEndRun),
            report::Result::kFailed);
  EXPECT_EQ(p.lines(), std::vector<std::string>{"! Config-file MINE.INI not found, exiting..."});
}

TEST_F(ConfigReader, LinesThatBeginWithAHashAreComments) {
  r.fake.info.environment = {{"TEMP", "C:\\TMP"}};
  const std::vector<std::string> messages = read(crlf_lines({
      "# before any section: no warning",
      "[NETGROUPS]",
      "# NET would set AKA 0",
      "[SETTINGS]",
      "   # indented",
      "\t#after a tab",
      "#COLOR=NO",
      "# %UNSET% is not expanded",
      "PARENTDIRNAME=Up # and back",
      "#",
  }));
  // The lack of a warning about UNSET shows that a comment line is recognised before references
  // are expanded. Read as a group line, "# NET" would take its ID as 0, as x does elsewhere, and
  // set net_group(1).
  EXPECT_EQ(messages, std::vector<std::string>{});
  EXPECT_FALSE(groups.net_group(1).CGROUP.has_value());
  EXPECT_EQ(settings.PARENTDIRNAME, "Up # and back");  // only at the start of a line
}

TEST_F(ConfigReader, AKeyThatIsAlmostRightIsNamed) {
  const std::vector<std::string> messages = read(crlf_lines({
      "[SETTINGS]",
      "KeepBoardNumber = YES",
      "Colour=NO",
      "LISLEVELS=!",
      "STRUCTURED=perhaps",
      "NOEQUALS",
  }));
  // A hint follows an unknown key that is close to a known one, such as Colour for COLOR.
  // STRUCTURED is a known key, and its value is near neither YES nor NO, so it gets none.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "? Incorrect setting, line 2: KeepBoardNumber = YES",
                          "- Did you mean KEEPBOARDNUMBERS?",
                          "? Incorrect setting, line 3: Colour=NO",
                          "- Did you mean COLOR?",
                          "? Incorrect setting, line 4: LISLEVELS=!",
                          "? Incorrect setting, line 5: STRUCTURED=perhaps",
                          "? Incorrect setting, line 6: NOEQUALS",
                      }));
  EXPECT_FALSE(settings.KEEPBOARDNUMBERS) << "a guess is said, never applied";
}

TEST_F(ConfigReader, AYesNoValueOrASectionThatIsAlmostRightIsNamed) {
  const std::vector<std::string> messages = read(crlf_lines({
      "[Setting]",
      "[SETTINGS]",
      "KEEPBOARDNUMBERS=YSE",
      "sortdir = noo",
      "STRUCTURED=Y",       // as near to NO as to YES: no guess
      "COLOR=perhaps",      // near to neither
      "PARENTDIRNAME=YES",  // no YES/NO key: taken as it is
      "[NETGROUP]",
      "[GROUPS]",
  }));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "? Unkown section in config-file, line 1: [SETTING], ignored",
                          "- Did you mean [SETTINGS]?",
                          "? Incorrect setting, line 3: KEEPBOARDNUMBERS=YSE",
                          "- Did you mean KEEPBOARDNUMBERS=YES?",
                          "? Incorrect setting, line 4: sortdir = noo",
                          "- Did you mean SORTDIR=NO?",
                          "? Incorrect setting, line 5: STRUCTURED=Y",
                          "? Incorrect setting, line 6: COLOR=perhaps",
                          "? Unkown section in config-file, line 8: [NETGROUP], ignored",
                          "- Did you mean [NETGROUPS]?",
                          "? Unkown section in config-file, line 9: [GROUPS], ignored",
                      }));
  EXPECT_FALSE(settings.KEEPBOARDNUMBERS) << "a guess is said, never applied";
}

}  // namespace

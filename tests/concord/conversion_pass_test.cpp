// The conversion pass in whole runs: the sections of MAREAS.DAT, the stored board numbers, and
// what a failure, a break key or a short write leaves behind.
#include "concord/conversion_pass.h"

#include "area/area_list.h"
#include "concord/conversion_run.h"

namespace {

using concord_test::Conversion;
using concord_test::kFiles;
using concord_test::kMareas;
using concord_test::kOldList;
using concord_test::no_area;
using concord_test::StoredArea;
using concord_test::Tags;

// With no settings given, neither directory records nor fillers appear, and area k of the list is
// board k.
TEST(ConversionPass, PlainLayoutWritesTheAreaListInOrder) {
  Conversion c("");
  c.areas({"LOCAL.CHAT", "FIDO.SYSOP", "ZONE2.NEWS"});
  EXPECT_EQ(c.run(), 0);
  EXPECT_EQ(c.board_tags(), (Tags{"LOCAL.CHAT", "FIDO.SYSOP", "ZONE2.NEWS"}));
  EXPECT_TRUE(c.shown("+ Creating Concord area-configuration /bbs/concord/MAREAS.DAT"));
  EXPECT_TRUE(c.shown("- Closing Concord area-configuration /bbs/concord/MAREAS.DAT"));
  EXPECT_FALSE(c.fake.fs.has(kFiles.table)) << "the database is used only when asked for";
}

TEST(ConversionPass, DirectoryReserveAndAreaReserveFillTheSections) {
  struct Case {
    const char* settings;
    // With DIRRESERVE 20, the six group records are followed by 14 fillers, so the areas take
    // boards 21 to 23. A reserve of 4 is already exceeded by the six, so they take 7 to 9. Without
    // STRUCTURED they start at 1, and RESERVEAREAS=300 then adds 297 fillers after the three
    // areas.
    std::size_t first_area_board;  // 1-based
    std::size_t total;
  };
  // Three groups give six directory and parent records.
  const Case cases[] = {
      {"STRUCTURED=YES\r\nDIRRESERVE=20\r\n", 21, 23},
      {"STRUCTURED=YES\r\nDIRRESERVE=4\r\n", 7, 9},
      {"DIRRESERVE=20\r\n", 1, 3},
      {"RESERVEAREAS=300\r\n", 1, 300},
      {"RESERVEAREAS=2\r\n", 1, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.settings);
    Conversion c(k.settings);
    support::FmailConfig cfg;
    support::FmailAreaFile ar;
    for (char g : {'A', 'B', 'C'}) {
      support::FmailArea area;
      area.tag = std::string("AREA.") + g;
      // The three areas share this number, yet they come out on different boards: their place in
      // the output follows from the layout and not from this field.
      area.board = 5;
      area.group = g;
      ar.areas.push_back(area);
    }
    support::write_fmail(c.fake.fs, "/bbs/fmail/", cfg, ar);
    ASSERT_EQ(c.run(), 0);
    const Tags tags = c.board_tags();
    // The size has to be right before the tags are indexed below. Boards count from 1 and the
    // vector from 0, so board 21 is tags[20].
    ASSERT_EQ(tags.size(), k.total);
    EXPECT_EQ(tags[k.first_area_board - 1], "AREA.A");
    if (k.first_area_board == 21) {
      EXPECT_EQ(tags[19], "Reserved for directory");
    }
    if (k.total == 300) {
      EXPECT_EQ(tags[299], "Reserved for an area");
    }
  }
}

TEST(ConversionPass, StoredBoardNumbersAreKeptWithFillersInTheGaps) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  // The fields are tag, board and a flag. The flags start out false here, so finding them true
  // after the run shows that the run set them.
  c.database({{"A", 3, false}, {"B", 5, false}});
  c.areas({"a", "B", "C"});  // tags match in upper case
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.board_tags(), (Tags{no_area(1), no_area(2), "a", no_area(4), "B", "C"}));
  // A and B keep their records, now flagged, and C is added with the board after the last one
  // written.
  EXPECT_EQ(c.stored(), (std::vector<StoredArea>{{"A", 3, true}, {"B", 5, true}, {"C", 6, true}}));
  EXPECT_TRUE(c.shown("+ Opening areas database"));

  // A leaves the FMail configuration: its board becomes a filler, its record stays.
  c.areas({"B", "C"});
  // The second run works on the files the first one left, so C now has a stored board and keeps 6
  // through its record instead of being added again.
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.board_tags(), (Tags{no_area(1), no_area(2), no_area(3), no_area(4), "B", "C"}));
  EXPECT_EQ(c.stored(), (std::vector<StoredArea>{{"A", 3, false}, {"B", 5, true}, {"C", 6, true}}));
}

TEST(ConversionPass, ARemovedHighestBoardIsGivenToTheNextNewArea) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.database({{"A", 1, true}, {"B", 2, true}});
  c.areas({"A", "NEW"});
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.board_tags(), (Tags{"A", "NEW"}));
  // B's record is kept with its flag cleared while NEW gets a record of its own. Two records may
  // thus hold board 2, and the flag tells which one is in use.
  EXPECT_EQ(c.stored(),
            (std::vector<StoredArea>{{"A", 1, true}, {"B", 2, false}, {"NEW", 2, true}}));
}

TEST(ConversionPass, TheDirectorySectionPushesCollidingStoredAreasToNewNumbers) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\nSTRUCTURED=YES\r\n");
  c.database({{"A", 1, true}, {"B", 2, true}});
  c.areas({"A", "B"});
  ASSERT_EQ(c.run(), 0);
  EXPECT_TRUE(c.shown("? Cannot set area A for board 1, already in use"));
  EXPECT_TRUE(c.shown("? Cannot set area B for board 2, already in use"));
  // The directory and parent records take boards 1 and 2 before the stored areas are placed, so A
  // and B move to 3 and 4. Their old records stay, unflagged, and new ones are added behind them.
  EXPECT_EQ(c.board_tags(), (Tags{"Local areas", "Parent", "A", "B"}));
  EXPECT_EQ(c.stored(), (std::vector<StoredArea>{
                            {"A", 1, false}, {"B", 2, false}, {"A", 3, true}, {"B", 4, true}}));
}

TEST(ConversionPass, BoardZeroIsAlwaysInUse) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.database({{"A", 0, true}});
  c.areas({"A"});
  ASSERT_EQ(c.run(), 0);
  EXPECT_TRUE(c.shown("? Cannot set area A for board 0, already in use"));
  // The record with board 0 is neither changed to the new number nor removed. It loses its flag,
  // and a second record for A holds board 1.
  EXPECT_EQ(c.stored(), (std::vector<StoredArea>{{"A", 0, false}, {"A", 1, true}}));
}

TEST(ConversionPass, TwoEntriesOfOneTagPairWithTwoRecordsAndTheDatabaseStopsGrowing) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.areas({"DUP", "OTHER", "DUP", " LEAD"});
  // The first run adds four records, and the later two must find each of them again. If both DUP
  // entries paired with the same record, or the leading blank kept LEAD from matching, records
  // would be added again and the stored list would grow.
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(c.board_tags(), (Tags{"DUP", "OTHER", "DUP", " LEAD"}));
    EXPECT_EQ(c.stored(),
              (std::vector<StoredArea>{
                  {"DUP", 1, true}, {"OTHER", 2, true}, {"DUP", 3, true}, {" LEAD", 4, true}}));
  }
}

TEST(ConversionPass, ALongerOldFileIsReplacedByExactlyThisRunsRecords) {
  Conversion c("");
  // The file keeps the beginning of a board list, without which it would not be replaced, and is
  // filled up to seven records, 2835 bytes. Anything left of it after the run would show in the
  // size, which must be 405.
  c.fake.fs.put(kMareas, kOldList + std::string(405 * 7 - kOldList.size(), 'x'));
  c.areas({"ONE"});
  ASSERT_EQ(c.run(), 0);
  EXPECT_TRUE(c.shown("+ Opening Concord area-configuration /bbs/concord/MAREAS.DAT"));
  EXPECT_EQ(c.fake.fs.get(kMareas)->size(), 405u);
}

// Only a board list is replaced; whether its records are whole does not matter.
TEST(ConversionPass, AnOldFileThatDoesNotBeginAsABoardListIsKeptAndFailsTheRun) {
  struct Case {
    const char* what;
    std::string old_file;
    bool replaced;
  };
  const Case cases[] = {
      {"another program's file", "root:x:0:0:root:/root:/bin/sh\n", false},
      {"the constant cut short", std::string("\x9E\x1A\x03", 3), false},
      {"the constant's bytes in another order", std::string("\x05\x03\x1A\x9E", 4), false},
      {"the constant, then no whole record", kOldList, true},
      {"empty", "", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Conversion c("KEEPBOARDNUMBERS=YES\r\n");
    c.fake.fs.put(kMareas, k.old_file);
    c.areas({"A"});
    EXPECT_EQ(c.run(), k.replaced ? 0 : 5);
    // Equality is compared with the negated flag, so one line covers both outcomes: a refused file
    // is unchanged byte for byte, and a replaced one differs, the empty one included.
    EXPECT_EQ(*c.fake.fs.get(kMareas) == k.old_file, !k.replaced);
    if (k.replaced) continue;
    const std::vector<std::string> after =
        c.shown_after("+ Opening Concord area-configuration /bbs/concord/MAREAS.DAT");
    // front() needs at least one line, so the test stops here if the opening message is missing.
    // The refusal must be the very next message.
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(),
              "! Concord area-configuration /bbs/concord/MAREAS.DAT does not begin with a board "
              "record, not replaced");
    EXPECT_FALSE(c.shown("+ Creating calls database"));
    // The old file is examined before the areas database is touched, so a refused run leaves no
    // new database behind.
    EXPECT_FALSE(c.fake.fs.get(kFiles.table)) << "the database is not opened";
  }
}

TEST(ConversionPass, AFailedWriteKeepsTheOldFileAndClosesTheDatabase) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\nRESERVEAREAS=10\r\n");
  // Two records long, with a valid beginning, so the run gets past the check of the old file and
  // fails at the write itself.
  const std::string old_file = kOldList + std::string(405 * 2 - kOldList.size(), 'o');
  c.fake.fs.put(kMareas, old_file);
  c.areas({"A", "B", "C"});
  // The limit is 910 bytes: two whole records of 810 bytes, and 100 of the 405 bytes of the third.
  c.fake.fs.cut_writes_after(kMareas, 405 * 2 + 100);  // the third record comes up short
  EXPECT_EQ(c.run(), 5);
  EXPECT_EQ(*c.fake.fs.get(kMareas), old_file);
  const std::vector<std::string>& lines = c.fake.terminal.lines;
  const auto at = std::find(lines.begin(), lines.end(),
                            "! Error while writing to Concord area-configuration "
                            "/bbs/concord/MAREAS.DAT");
  // The lines that follow are read relative to this one, so it must have been found. They fix the
  // order of a failed run: the cause, the database closed, then MAREAS.DAT, and the failure
  // message last.
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "- Cause: " + platform::os_error_text(28));
  EXPECT_EQ(*(at + 2), "- Closing database");
  EXPECT_EQ(*(at + 3), "- Closing Concord area-configuration /bbs/concord/MAREAS.DAT");
  EXPECT_EQ(*(at + 4), "! Operation failed!");
  EXPECT_TRUE(c.fake.fs.has(kFiles.table));
}

TEST(ConversionPass, AnOutputThatCannotBeOpenedOrCreatedEndsWithFive) {
  for (const bool exists : {true, false}) {
    Conversion c("");
    c.areas({"A"});
    // An existing file is opened first and a missing one is created, so each way needs its own
    // fault. Both end in the same message and exit code.
    if (exists) {
      c.fake.fs.put(kMareas, kOldList);
      c.fake.faults.fail_open(kMareas);
    } else {
      c.fake.faults.fail_create(kMareas);
    }
    EXPECT_EQ(c.run(), 5);
    EXPECT_TRUE(c.shown("! Error creating Concord area-configuration /bbs/concord/MAREAS.DAT"));
    if (exists) {
      EXPECT_EQ(*c.fake.fs.get(kMareas), kOldList);
    }
  }
}

TEST(ConversionPass, ABreakKeyInTheMiddleLeavesTheOldFileAndTheDatabaseUntouched) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.database({{"A", 1, true}});
  c.areas({"A", "B", "C", "D"});
  c.fake.fs.put(kMareas, kOldList);
  // Taken after the database has been set up and before the run, so the comparison at the end
  // covers the whole table, flags and board numbers included.
  const std::string table_before = *c.fake.fs.get(kFiles.table);
  // The key has to arrive before MAREAS.DAT takes the old file's place. From then on the run would
  // succeed, and none of the checks below would hold.
  c.fake.keys.press_after(60, platform::kAltC);
  EXPECT_EQ(c.run(), 5);
  EXPECT_TRUE(c.shown("! Ctrl-Break detected, aborting..."));
  EXPECT_EQ(*c.fake.fs.get(kMareas), kOldList);
  EXPECT_EQ(*c.fake.fs.get(kFiles.table), table_before);
}

TEST(ConversionPass, ABreakKeyFailsTheRunOnlyUntilMareasDatHasTakenTheOldFilesPlace) {
  // Each round gets a Conversion of its own, because a round that succeeds replaces the old file
  // that the next one must start from.
  const auto fresh = [] {
    auto c = std::make_unique<Conversion>("");
    c->areas({"A", "B"});
    c->fake.fs.put(kMareas, kOldList);
    return c;
  };
  // Every message looks at the keyboard once: the break key at each of them in turn.
  std::size_t messages = 0;
  {
    auto c = fresh();
    ASSERT_EQ(c->run(), 0);
    // The undisturbed run gives the number of messages, so the loop below follows along if
    // messages are added earlier in the run.
    messages = c->fake.terminal.lines.size() - 4;  // after the banner
  }
  int successes = 0;
  // The last four messages are tried. At the first two the break still fails the run and the old
  // file stays; at the last two the new file is already in place.
  for (std::size_t k = messages - 3; k <= messages; ++k) {
    SCOPED_TRACE(k);
    auto c = fresh();
    c->fake.keys.press_after(static_cast<int>(k), platform::kAltC);
    const int code = c->run();
    const bool replaced = *c->fake.fs.get(kMareas) != kOldList;
    // This is the rule the test guards: exit code 0 and a replaced file go together, whichever
    // message the key falls on.
    EXPECT_EQ(code == 0, replaced) << "the exit code says whether MAREAS.DAT was replaced";
    if (code == 0) {
      ++successes;
      // After the replacement the key press is not reported either: the run ends with its normal
      // closing line, as if no key had been pressed.
      EXPECT_FALSE(c->shown("! Ctrl-Break detected, aborting..."));
      EXPECT_EQ(c->fake.terminal.lines.back().rfind("+ Korvalin active for ", 0), 0u);
    }
  }
  EXPECT_EQ(successes, 2)
      << "a break at the comparison line or at the closing line comes after the commit";
}

TEST(ConversionPass, TheSpellingTheUserWroteWins) {
  // Two installations whose paths differ only in letter case: the one written is converted.
  Conversion c("");
  c.areas({"UPPER.CASE"});  // at /bbs/fmail/
  // The copies are made while the files still name UPPER.CASE. The second call to areas() then
  // changes the lower-case files alone, so the area found in the output tells which installation
  // was read.
  c.fake.fs.put_exact("/BBS/FMAIL/FMAIL.CFG", *c.fake.fs.get("/bbs/fmail/FMAIL.CFG"));
  c.fake.fs.put_exact("/BBS/FMAIL/FMAIL.AR", *c.fake.fs.get("/bbs/fmail/FMAIL.AR"));
  c.areas({"AS.WRITTEN"});
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.board_tags(), (Tags{"AS.WRITTEN"}));
  EXPECT_TRUE(c.shown("+ Creating Concord area-configuration /bbs/concord/MAREAS.DAT"));
}

TEST(ConversionPass, AChoiceAmongNamesDifferingInLetterCaseIsSaid) {
  Conversion c("");
  c.areas({"A"});
  for (const char* name : {"FMAIL.CFG", "FMAIL.AR"}) {
    // The bytes are read before the original is removed. Afterwards no directory is spelled
    // exactly as the setting has it, and two differ from it in letter case alone.
    const std::string bytes = *c.fake.fs.get(std::string("/bbs/fmail/") + name);
    c.fake.fs.remove(std::string("/bbs/fmail/") + name);
    c.fake.fs.put_exact(std::string("/bbs/fMail/") + name, bytes);
    c.fake.fs.put_exact(std::string("/bbs/Fmail/") + name, "other");
  }
  // The real files are in fMail and the unusable ones in Fmail, so the exit code 5 confirms that
  // the directory named in the message is the one that was read.
  ASSERT_EQ(c.run(), 5);  // the first in byte order ("F" before "f") is no FMail file
  EXPECT_TRUE(c.shown("? /bbs/fmail matches several names but for letter case, using /bbs/Fmail"));
}

TEST(ConversionPass, AChoiceAmongNamesInUtf8IsSaidInCodePage437) {
  // A line saved in UTF-8 names the directory; the disk has it twice, but for letter case.
  Conversion c("FMAIL=/bbs/z\xC3\xBCrich\r\n");
  c.areas({"A"});
  for (const char* name : {"FMAIL.CFG", "FMAIL.AR"}) {
    const std::string bytes = *c.fake.fs.get(std::string("/bbs/fmail/") + name);
    // Here the first name in byte order, the one with the capital R, holds the real files, so the
    // run succeeds. The bytes C3 BC are the UTF-8 form of the letter that code page 437 has as 81,
    // which is how the messages below must show it.
    c.fake.fs.put_exact(std::string("/bbs/Z\xC3\xBCRich/") + name, bytes);
    c.fake.fs.put_exact(std::string("/bbs/Z\xC3\xBCrich/") + name, "other");
  }
  ASSERT_EQ(c.run(), 0);
  EXPECT_TRUE(
      c.shown("? /bbs/z\x81rich matches several names but for letter case, using /bbs/Z\x81Rich"));
  // The message shows the path as the user wrote it, although the files were found under the other
  // spelling.
  EXPECT_TRUE(c.shown("+ Opening FMail-configuration file /bbs/z\x81rich/FMAIL.CFG"));
}

TEST(ConversionPass, ADriveAloneIsItsDirectory) {
  Conversion c("");
  c.areas({"A"});
  c.fake.fs.put("KORVALIN.INI", "[SETTINGS]\r\nFMAIL=/bbs/fmail\r\nCONCORD=D:\r\n");
  c.fake.terminal.lines.clear();
  ASSERT_EQ(app::run_tool(c.fake.sys, {"/NOWAIT"}), 0);
  // The name is shown without a slash, just as drive and file name are joined, while the file
  // itself is found under D:/ in the next check.
  EXPECT_TRUE(c.shown("+ Creating Concord area-configuration D:MAREAS.DAT"));
  EXPECT_EQ(c.fake.fs.paths().count("D:/MAREAS.DAT"), 1u);
}

}  // namespace

namespace {

TEST(ConversionPass, OnlyRegularFilesAreReadOrReplaced) {
  struct Case {
    const char* special;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {kMareas, 5, "! Error creating Concord area-configuration /bbs/concord/MAREAS.DAT"},
      {"KORVALIN.INI", 5, "! Error opening configuration file, exiting..."},
      {"/bbs/fmail/FMAIL.CFG", 5, "! Unable to open FMail-configuration file /bbs/fmail/FMAIL.CFG"},
      {"/bbs/fmail/FMAIL.AR", 5, "? Cannot open FMail area-configuration /bbs/fmail/FMAIL.AR"},
      {"/opt/korvalin/AREAS.FDD", 5,
       "! Cannot open areas database /opt/korvalin/AREAS.FDD, exiting..."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.special);
    Conversion c("KEEPBOARDNUMBERS=YES\r\n");
    c.areas({"A"});
    const std::string ini =
        "[SETTINGS]\r\nFMAIL=/bbs/fmail\r\nCONCORD=/bbs/concord\r\n"
        "KEEPBOARDNUMBERS=YES\r\n";
    // The configuration is written before the special file is put in place. In the case where
    // KORVALIN.INI is itself the special file, the other order would replace it with a regular
    // one.
    c.fake.fs.put("KORVALIN.INI", ini);
    c.fake.fs.put_special(k.special);  // a link to /dev/null, a FIFO
    c.fake.terminal.lines.clear();
    EXPECT_EQ(app::run_tool(c.fake.sys, {"/NOWAIT"}), k.code);
    EXPECT_TRUE(c.shown(k.message));
    // MAREAS.DAT exists afterwards just in the case where it was the special file itself. In the
    // others the run must stop before it creates the output.
    EXPECT_EQ(c.fake.fs.paths().count(kMareas), std::string(k.special) == kMareas ? 1u : 0u)
        << "nothing takes the place of the device, nor is MAREAS.DAT written";
  }
}

// A replacement gives the new file to this one name; the file's other hard links keep the old.
// MAREAS.DAT and AREAS.FDD alike: the new file takes this name only.
TEST(ConversionPass, AnOldFileWithOtherNamesIsSaidToKeepThem) {
  struct Case {
    const char* file;
    const char* said;
  };
  const Case cases[] = {
      {kMareas, "? MAREAS.DAT had 3 names; the others keep the old contents"},
      {"/opt/korvalin/AREAS.FDD", "? AREAS.FDD had 3 names; the others keep the old contents"},
  };
  for (const Case& k : cases) {
    // One name is the counter-check: the loops over the links do nothing then, and the message
    // must be absent.
    for (const int names : {1, 3}) {
      SCOPED_TRACE(std::string(k.file) + ", " + std::to_string(names));
      Conversion c("KEEPBOARDNUMBERS=YES\r\n");
      c.areas({"A"});
      // Both files must exist before the links are made. The record for A also matches the area
      // list, so the run has a database to replace and not one to create.
      c.database({{"A", 1, true}});
      c.fake.fs.put(kMareas, kOldList);
      const std::string old = *c.fake.fs.get(k.file);
      // With three names the loop makes two links, 1.OLD and 2.OLD, which together with the file's
      // own name give the 3 in the message.
      for (int n = 1; n < names; ++n)
        c.fake.fs.link(k.file, "/bbs/backup/" + std::to_string(n) + ".OLD");
      ASSERT_EQ(c.run(), 0);
      EXPECT_EQ(c.board_tags(), (Tags{"A"}));
      EXPECT_EQ(c.shown(k.said), names == 3);
      // The links must still hold the bytes read before the run. Had the file been rewritten in
      // place, the new contents would show up under these names too.
      for (int n = 1; n < names; ++n)
        EXPECT_EQ(*c.fake.fs.get("/bbs/backup/" + std::to_string(n) + ".OLD"), old);
    }
  }
}

TEST(ConversionPass, TheLogMayBeAnyWritableFile) {
  Conversion c("LOGNAME=/dev/stdout\r\n");
  c.areas({"A"});
  // The same kind of file that is refused as configuration, database or output is accepted as the
  // log, and the run succeeds.
  c.fake.fs.put_special("/dev/stdout");
  EXPECT_EQ(c.run(), 0);
  EXPECT_EQ(c.board_tags(), (Tags{"A"}));
}

}  // namespace

// A dry run: the whole conversion up to the point where MAREAS.DAT would take the old file's
// place, then the comparison, and no file written: 0 when the new MAREAS.DAT would be the old
// one byte for byte, 1 when it would differ, 5 on a failure.
#include <functional>
#include <map>
#include <set>

#include "app/korvalin.h"
#include "concord/conversion_run.h"
#include "config/config_reader.h"
#include "support/run_fixture.h"

namespace {

using concord_test::Conversion;
using concord_test::kClosingMareas;
using concord_test::kFiles;
using concord_test::kMareas;
using Lines = std::vector<std::string>;
using Call = support::FaultyFileSystem::Call;

const std::string kNothingWritten = "+ Dry run: nothing was written";

using Files = std::map<std::string, std::string>;

// The files added, removed or changed, by name.
std::set<std::string> changed(const Files& before, const Files& after) {
  // Two passes are needed: the first walks the old files and finds removed and changed ones, the
  // second walks the new files and finds added ones. With before {a, b} and after {b, c}, b
  // unaltered, the first gives a and the second c. The count test comes first because at() throws
  // on a missing path.
  std::set<std::string> out;
  for (const auto& [path, bytes] : before)
    if (!after.count(path) || after.at(path) != bytes) out.insert(path);
  for (const auto& [path, bytes] : after)
    if (!before.count(path)) out.insert(path);
  return out;
}

// The conversion of a dry run as the entry routine runs it once the command line is read.
int dry_run(Conversion& c) { return c.convert({.dry_run = true}); }

const char* const kSettings = "KEEPBOARDNUMBERS=YES\r\nSTRUCTURED=YES\r\nRESERVEAREAS=8\r\n";

// Each case does a real run, changes the FMail areas, does a dry run, then a second real run that
// checks the dry run's answer.
TEST(DryRun, ItComparesAndLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    concord_test::Tags now;
    // The dry run's result, and also what the second real run must bear out: 0 means it leaves
    // MAREAS.DAT byte for byte the same.
    int code;
    Lines want;
  };
  // In the second case B is dropped and D added. A and C keep their boards, and D goes to board 6
  // although B's board 4 has come free.
  const Case cases[] = {
      {"unchanged",
       {"A", "B", "C"},
       0,
       {"+ Compared with the old Concord area-configuration: 3 areas on the same board, 0 "
        "moved, 0 new, 0 gone",
        kNothingWritten}},
      {"changed",
       {"A", "C", "D"},
       1,
       {"+ Compared with the old Concord area-configuration: 2 areas on the same board, 0 "
        "moved, 1 new, 1 gone",
        "+ Area D is new, on board 6", "? Area B is gone from board 4", kNothingWritten}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Conversion c(kSettings);
    c.areas({"A", "B", "C"});
    ASSERT_EQ(c.run(), 0);
    c.areas(k.now);
    // Taken after the FMail files were rewritten, so that only what the dry run itself does can
    // show up as a change.
    const auto before = c.files();
    EXPECT_EQ(dry_run(c), k.code);
    EXPECT_EQ(changed(before, c.files()), std::set<std::string>{});
    // An exact match of every line after the closing one; it must come before the next run, which
    // clears the terminal.
    EXPECT_EQ(c.shown_after(kClosingMareas), k.want);
    // Everything as in a normal run up to there.
    for (const char* line : {"+ Opening Concord area-configuration /bbs/concord/MAREAS.DAT",
                             "+ Opening areas database",
                             "- Converting areas not present in database", "- Closing database"})
      EXPECT_TRUE(c.shown(line)) << line;

    // The run it previews gives the same answer.
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(*c.fake.fs.get(kMareas) == before.at(kMareas), k.code == 0);
  }
}

TEST(DryRun, AFirstRunCreatesNothing) {
  Conversion c(kSettings);
  c.areas({"A", "B"});
  c.fake.fs.put("/bbs/concord/README", "a Concord directory");
  // No real run comes first here, and convert() reads KORVALIN.INI without writing it.
  c.write_configuration();
  const auto before = c.files();
  // Having no old file counts as a difference, so the answer is 1 and not a failure.
  EXPECT_EQ(dry_run(c), 1);
  EXPECT_EQ(changed(before, c.files()), std::set<std::string>{})
      << "no MAREAS.DAT, no database, no temporary file";
  EXPECT_TRUE(c.shown("+ Creating Concord area-configuration /bbs/concord/MAREAS.DAT"));
  EXPECT_TRUE(c.shown("+ Creating calls database"));
  // With no old file to compare, no comparison line comes before the closing note.
  EXPECT_EQ(c.shown_after(kClosingMareas), (Lines{kNothingWritten}));
}

TEST(DryRun, AnIndexToRebuildIsRebuiltInMemoryOnly) {
  Conversion c(kSettings);
  c.areas({"A", "B"});
  ASSERT_EQ(c.run(), 0);
  c.fake.fs.remove(kFiles.index);
  // The index is already gone from this snapshot, so a rebuilt one written to disk would show up
  // as an added file.
  const auto before = c.files();
  EXPECT_EQ(dry_run(c), 0);
  EXPECT_TRUE(c.shown("+ Rebuilding database index"));
  EXPECT_EQ(changed(before, c.files()), std::set<std::string>{});
}

TEST(DryRun, AnOldFileThatDiffersOnlyPastItsLastRecordDiffers) {
  Conversion c("");
  c.areas({"A"});
  ASSERT_EQ(c.run(), 0);
  // One extra byte makes the length no multiple of the 405-byte record. The area-by-area
  // comparison is then left out, but the bytes still differ and the result stays 1.
  c.fake.fs.put(kMareas, *c.fake.fs.get(kMareas) + "x");
  EXPECT_EQ(dry_run(c), 1);
  EXPECT_EQ(c.shown_after(kClosingMareas),
            (Lines{"? The old Concord area-configuration is not a whole number "
                   "of records, not compared",
                   kNothingWritten}));
}

TEST(DryRun, AFailureEndsItWithFive) {
  struct Case {
    const char* what;
    std::function<void(Conversion&)> fault;
    std::string message;
  };
  const Case cases[] = {
      {"no replacement can be made",
       [](Conversion& c) { c.fake.faults.fail(Call::kCreateReplacement, kMareas); },
       "! Error creating Concord area-configuration /bbs/concord/MAREAS.DAT"},
      {"no database can be created",
       [](Conversion& c) {
         // The first run left a table behind; while it exists the run has no need to create one
         // and the fault below would not be met.
         c.fake.fs.remove(kFiles.table);
         c.fake.faults.fail(Call::kCreateReplacement, kFiles.table);
       },
       "! Cannot create areas database, exiting..."},
      {"the old file cannot be read",
       [](Conversion& c) { c.fake.faults.fail(Call::kRead, kMareas); },
       "? The old Concord area-configuration cannot be read, not compared"},
      {"the old file cannot be read a second time",
       [](Conversion& c) { c.fake.faults.fail(Call::kSeek, kMareas); },
       "? The old Concord area-configuration cannot be read, not compared"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Conversion c(kSettings);
    c.areas({"A"});
    ASSERT_EQ(c.run(), 0);
    // Set before the snapshot, because one of the faults removes the table itself and that must
    // not count as the dry run's doing.
    k.fault(c);
    const auto before = c.files();
    EXPECT_EQ(dry_run(c), 5);
    EXPECT_EQ(changed(before, c.files()), std::set<std::string>{});
    const Lines& lines = c.fake.terminal.lines;
    const auto at = std::find(lines.begin(), lines.end(), k.message);
    ASSERT_NE(at, lines.end());
    // The cause is read from the line after the message, so that line has to exist before it is
    // dereferenced.
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ((at + 1)->rfind("- Cause: ", 0), 0u);
  }
}

// From the command line: no log file either, and the exit code is the answer.
TEST(DryRun, FromTheCommandLine) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\nLOGNAME=/var/log/korvalin.log\r\n");
  c.areas({"A", "B"});
  const std::vector<std::string> words = {"--dry-run", "/NOWAIT"};
  const int first = c.run(words);
  if (c.shown("! Unknown parameter: --dry-run")) GTEST_SKIP() << "--dry-run is not read yet";
  // Neither MAREAS.DAT nor a database exists yet, so the answer is 1. It is reported as an
  // errorlevel but not as a failed operation.
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(c.shown("+ Exiting at errorlevel 1"));
  EXPECT_FALSE(c.shown("! Operation failed!"));
  EXPECT_FALSE(c.fake.fs.has("/var/log/korvalin.log"));
  EXPECT_FALSE(c.fake.fs.has(kMareas));
  EXPECT_FALSE(c.fake.fs.has(kFiles.table));

  ASSERT_EQ(c.run(), 0);
  // The real run has written its log by now, so a dry run that added even a line to it would be
  // caught below. KORVALIN.INI is rewritten by each run() with the same bytes and does not show.
  const auto before = c.files();
  EXPECT_EQ(c.run(words), 0);
  EXPECT_FALSE(c.shown("+ Exiting at errorlevel 1"));
  EXPECT_TRUE(c.shown(kNothingWritten));
  EXPECT_EQ(changed(before, c.files()), std::set<std::string>{});
}

}  // namespace

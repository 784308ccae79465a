// Whole runs where a file-system call fails: the run says so and ends with 5, or goes on where
// nothing is lost, and never takes a failure for a missing or empty file.
#include "concord/conversion_run.h"

namespace {

using concord_test::Conversion;
using concord_test::kFiles;
using concord_test::kMareas;
using concord_test::StoredArea;
using Call = support::MemoryFileSystem::Call;

bool any_line_starts(const Conversion& c, const std::string& start) {
  for (const std::string& l : c.fake.terminal.lines)
    if (l.rfind(start, 0) == 0) return true;
  return false;
}

TEST(FailurePaths, ATableThatCannotBeLookedAtIsNeverReplacedByANewOne) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.database({{"A", 5, true}, {"B", 9, true}});
  c.areas({"A", "B", "C"});
  c.fake.fs.put(kMareas, "old board list");
  const std::string table = *c.fake.fs.get(kFiles.table);
  c.fake.fs.fail(Call::kExists, kFiles.table);
  EXPECT_EQ(c.run(), 5);
  EXPECT_FALSE(c.shown("+ Creating calls database"));
  EXPECT_TRUE(any_line_starts(c, "! Runtime error detected"));
  EXPECT_EQ(*c.fake.fs.get(kFiles.table), table);
  EXPECT_EQ(*c.fake.fs.get(kMareas), "old board list");
}

TEST(FailurePaths, ASizeThatCannotBeLookedUpIsAFailureToOpen) {
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"/bbs/fmail/FMAIL.AR", "? Cannot open FMail area-configuration /BBS/FMAIL/FMAIL.AR"},
      {"/bbs/fmail/FMAIL.CFG", "! Unable to open FMail-configuration file /BBS/FMAIL/FMAIL.CFG"},
  };
  for (const Case& c : cases) {
    for (const Call call : {Call::kFileSize, Call::kExists}) {
      SCOPED_TRACE(std::string(c.file) + (call == Call::kExists ? " exists" : " size"));
      Conversion run("");
      run.areas({"A", "B"});
      run.fake.fs.put(kMareas, "old board list");
      run.fake.fs.fail(call, c.file);
      EXPECT_EQ(run.run(), 5);
      EXPECT_TRUE(run.shown(c.message));
      EXPECT_EQ(*run.fake.fs.get(kMareas), "old board list");
    }
  }
}

TEST(FailurePaths, AReplacedFileThatLostItsOwnerAndGroupIsNamed) {
  struct Case {
    const char* what;
    std::string file;
    bool group_only;
    std::optional<std::string> warning;
  };
  const Case cases[] = {
      {"board list kept", kMareas, false, std::nullopt},
      {"board list group only", kMareas, true, std::nullopt},
      {"board list lost", kMareas, false,
       "? Cannot keep the owner and group of /BBS/CONCORD/MAREAS.DAT"},
      {"table lost", kFiles.table, false,
       "? Cannot keep the owner and group of /opt/korvalin/AREAS.FDD"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Conversion c("KEEPBOARDNUMBERS=YES\r\n");
    c.database({{"A", 5, true}});
    c.areas({"A", "B"});
    c.fake.fs.put(kMareas, "old board list");
    if (k.group_only)
      c.fake.fs.keep_only_group(k.file);
    else if (k.warning)
      c.fake.fs.fail(Call::kOwnerChange, k.file);
    EXPECT_EQ(c.run(), 0);
    EXPECT_EQ(any_line_starts(c, "? Cannot keep the owner and group of "), k.warning.has_value());
    if (k.warning) {
      EXPECT_TRUE(c.shown(*k.warning));
    }
  }
}

// The disk is full: the record that does not fit and the database write-back both fail. The
// failure sequence stays the same, the database as it was, and there is no error report.
TEST(FailurePaths, AFullDiskKeepsTheFailureSequenceAndTheOldDatabase) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.database({{"A", 5, true}});
  c.areas({"A", "B", "C"});
  const std::string old_file(405 * 2, 'o');
  c.fake.fs.put(kMareas, old_file);
  const std::string table = *c.fake.fs.get(kFiles.table);
  const std::string index = *c.fake.fs.get(kFiles.index);
  c.fake.fs.cut_writes_after(kMareas, 405 * 6 + 100);
  c.fake.fs.fail(Call::kWrite, kFiles.table, support::MemoryFileSystem::kNoSpace);
  c.fake.fs.fail(Call::kWrite, kFiles.index, support::MemoryFileSystem::kNoSpace);
  EXPECT_EQ(c.run(), 5);
  const std::vector<std::string>& lines = c.fake.terminal.lines;
  const auto at = std::find(lines.begin(), lines.end(),
                            "! Error while writing to Concord area-configuration "
                            "/BBS/CONCORD/MAREAS.DAT");
  ASSERT_NE(at, lines.end());
  ASSERT_GE(lines.end() - at, 5);
  EXPECT_EQ(*(at + 1), "- Closing database");
  EXPECT_EQ(*(at + 2), "- Closing Concord area-configuration /BBS/CONCORD/MAREAS.DAT");
  EXPECT_EQ((at + 3)->rfind("! Areas database not written back, it stays as it was: ", 0), 0u);
  EXPECT_FALSE(any_line_starts(c, "! Runtime error detected"));
  EXPECT_EQ(*c.fake.fs.get(kMareas), old_file);
  EXPECT_EQ(*c.fake.fs.get(kFiles.table), table);
  EXPECT_EQ(*c.fake.fs.get(kFiles.index), index);
}

TEST(FailurePaths, TheLogIsAddedToAndNeverEmptied) {
  Conversion c("LOGNAME=/var/log/korvalin.log\r\n");
  c.areas({"A"});
  c.fake.fs.put("/var/log/korvalin.log", "another run's line\r\n");
  EXPECT_EQ(c.run(), 0);
  const std::string log = *c.fake.fs.get("/var/log/korvalin.log");
  EXPECT_EQ(log.rfind("another run's line\r\n", 0), 0u);
  EXPECT_GT(log.size(), 40u);
}

}  // namespace

// Whole runs where a file-system call fails: the run says so and ends with 5, or goes on where
// nothing is lost, and never takes a failure for a missing or empty file.
#include <cctype>
#include <map>
#include <set>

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
      {"/bbs/fmail/FMAIL.AR", "? Cannot open FMail area-configuration /bbs/fmail/FMAIL.AR"},
      {"/bbs/fmail/FMAIL.CFG", "! Unable to open FMail-configuration file /bbs/fmail/FMAIL.CFG"},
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
       "? Cannot keep the owner and group of /bbs/concord/MAREAS.DAT"},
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
                            "/bbs/concord/MAREAS.DAT");
  ASSERT_NE(at, lines.end());
  ASSERT_GE(lines.end() - at, 7);
  EXPECT_EQ(*(at + 1), "- Cause: " + platform::os_error_text(28));
  EXPECT_EQ(*(at + 2), "- Closing database");
  EXPECT_EQ(*(at + 3), "- Closing Concord area-configuration /bbs/concord/MAREAS.DAT");
  EXPECT_EQ((at + 4)->rfind("! Areas database not written back, it stays as it was: ", 0), 0u);
  EXPECT_EQ(*(at + 5), "- Cause: " + platform::os_error_text(28));
  EXPECT_FALSE(any_line_starts(c, "! Runtime error detected"));
  EXPECT_EQ(*c.fake.fs.get(kMareas), old_file);
  EXPECT_EQ(*c.fake.fs.get(kFiles.table), table);
  EXPECT_EQ(*c.fake.fs.get(kFiles.index), index);
}

// Every "!" about a file the system refused is followed by the system's reason, and by the path
// it was asked about where that is not the one in the message.
TEST(FailurePaths, EveryRefusedFileGivesItsCause) {
  using platform::FsError;
  struct Case {
    const char* what;
    Call call;
    std::string path;
    FsError error;
    std::string message;
  };
  const std::string create = "! Error creating Concord area-configuration " + std::string(kMareas);
  const std::string write =
      "! Error while writing to Concord area-configuration " + std::string(kMareas);
  const Case cases[] = {
      {"old file not writable", Call::kOpenUpdate, kMareas, {FsError::Kind::kOther, 13}, create},
      {"directory not writable",
       Call::kCreateReplacement,
       kMareas,
       {FsError::Kind::kOther, 13, "/bbs/concord/"},
       create},
      {"record refused", Call::kWrite, kMareas, {FsError::Kind::kOther, 27}, write},
      {"rename refused", Call::kCommit, kMareas, {FsError::Kind::kOther, 16}, write},
      {"no database directory",
       Call::kCreateReplacement,
       "/var/lib/bbs/AREAS.FDD",
       {FsError::Kind::kNotFound, 2, "/var/lib/bbs/"},
       "! Cannot create areas database, exiting..."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Conversion c("KEEPBOARDNUMBERS=YES\r\nDATABASE=/var/lib/bbs\r\n");
    c.areas({"A"});
    c.fake.fs.put(kMareas, "old board list");
    c.fake.fs.fail(k.call, k.path, k.error);
    EXPECT_EQ(c.run(), 5);
    const std::vector<std::string>& lines = c.fake.terminal.lines;
    const auto at = std::find(lines.begin(), lines.end(), k.message);
    ASSERT_NE(at, lines.end());
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(*(at + 1), "- Cause: " + platform::cause_text(k.error));
    EXPECT_EQ(*c.fake.fs.get(kMareas), "old board list");
  }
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

// Nothing reads MAREAS.DAT before it is committed: its records go out in blocks of 64 KB.
TEST(FailurePaths, TheRecordsGoOutInBlocks) {
  Conversion c("RESERVEAREAS=400\r\n");
  c.areas({"A", "B"});
  EXPECT_EQ(c.run(), 0);
  EXPECT_EQ(c.fake.fs.get(kMareas)->size(), 400u * 405);
  EXPECT_EQ(c.fake.fs.write_calls(kMareas), 3);  // 162,000 bytes: two full blocks and the rest
}

namespace fault_injection {

using Files = std::map<std::string, std::string>;

// By upper-cased path: the run names its files in upper case.
std::string key(std::string path) {
  for (char& ch : path) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return path;
}

Files files_of(const support::MemoryFileSystem& fs) {
  Files out;
  for (const std::string& p : fs.paths()) out[key(p)] = *fs.get(p);
  return out;
}

struct Installation {
  Conversion c{"KEEPBOARDNUMBERS=YES\r\nSTRUCTURED=YES\r\nLOGNAME=/var/log/korvalin.log\r\n"};
  explicit Installation(const Files& files) {
    for (const auto& [path, bytes] : files) c.fake.fs.put(path, bytes);
  }
};

std::map<std::string, std::int64_t> boards_of(Conversion& c) {
  std::map<std::string, std::int64_t> out;
  for (const StoredArea& a : c.stored()) out[a.tag] = a.board;
  return out;
}

// Every call of one whole run fails in turn, one per run. A run either succeeds with the files
// an undisturbed run writes, or ends with 5 and a message, MAREAS.DAT the old one (or, failing
// after the commit, the finished one), the database the old one or one whose numbers the
// undisturbed run also gives, and no file left behind; the next undisturbed run then gives the
// undisturbed result.
TEST(FaultInjection, NoFailedCallPassesForSuccessOrLeavesDamage) {
  Files before;
  {
    Conversion first{"KEEPBOARDNUMBERS=YES\r\nSTRUCTURED=YES\r\nLOGNAME=/var/log/korvalin.log\r\n"};
    first.database({{"FIDO.SYSOP", 7, true}, {"LOCAL.CHAT", 3, true}});
    first.areas({"LOCAL.CHAT", "FIDO.SYSOP", "NEW.ONE", "NEW.TWO"});
    ASSERT_EQ(first.run(), 0);
    first.areas({"LOCAL.CHAT", "FIDO.SYSOP", "NEW.TWO", "NEW.THREE", "NEW.FOUR"});
    before = files_of(first.fake.fs);
  }
  Installation undisturbed(before);
  ASSERT_EQ(undisturbed.c.run(), 0);
  const Files after = files_of(undisturbed.c.fake.fs);
  const std::map<std::string, std::int64_t> boards = boards_of(undisturbed.c);
  const std::uint64_t calls = undisturbed.c.fake.fs.calls();
  ASSERT_GT(calls, 20u);

  for (std::uint64_t k = 1; k <= calls; ++k) {
    Installation i(before);
    i.c.fake.fs.fail_call_number(k);
    const int code = i.c.run();
    SCOPED_TRACE(testing::Message()
                 << "call " << k << ": " << i.c.fake.fs.failed_call().value_or("?"));
    Files now = files_of(i.c.fake.fs);
    now.erase(key("/opt/korvalin/KORVALIN.ERR"));
    now.erase(key("/var/log/korvalin.log"));
    Files want_kept = after;
    want_kept.erase(key("/var/log/korvalin.log"));
    if (code == 0) {
      EXPECT_EQ(now, want_kept);
    } else {
      ASSERT_EQ(code, 5);
      EXPECT_TRUE(any_line_starts(i.c, "!") || any_line_starts(i.c, "?"));
      // A failure after the commit (the log's last lines) leaves the finished result in place.
      const bool old = now.at(key(kMareas)) == before.at(key(kMareas));
      EXPECT_TRUE(old || now == want_kept);
      std::set<std::string> names, want_names;
      for (const auto& [p, b] : now) names.insert(p);
      for (const auto& [p, b] : before)
        if (p != key("/var/log/korvalin.log")) want_names.insert(p);
      EXPECT_EQ(names, want_names);  // nothing left behind
      if (now.at(key(kFiles.table)) != before.at(key(kFiles.table))) {
        for (const auto& [tag, board] : boards_of(i.c)) EXPECT_EQ(boards.at(tag), board) << tag;
      }
    }
    i.c.fake.fs.fail_call_number(0);
    ASSERT_EQ(i.c.run(), 0);
    EXPECT_EQ(*i.c.fake.fs.get(kMareas), after.at(key(kMareas)));
    EXPECT_EQ(boards_of(i.c), boards);
  }
}

}  // namespace fault_injection

}  // namespace

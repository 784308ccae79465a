// Whole runs where a file-system call fails: the run says so and ends with 5, or goes on where
// nothing is lost, and never takes a failure for a missing or empty file.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <type_traits>

#include "concord/conversion_run.h"
#include "platform/host_system.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace {

using concord_test::Conversion;
using concord_test::kFiles;
using concord_test::kMareas;
using concord_test::kOldList;
using Call = support::FaultyFileSystem::Call;

bool any_line_starts(const Conversion& c, const std::string& start) {
  for (const std::string& l : c.fake.terminal.lines)
    if (l.rfind(start, 0) == 0) return true;
  return false;
}

TEST(FailurePaths, ATableThatCannotBeLookedAtIsNeverReplacedByANewOne) {
  Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.database({{"A", 5, true}, {"B", 9, true}});
  c.areas({"A", "B", "C"});
  c.fake.fs.put(kMareas, kOldList);
  const std::string table = *c.fake.fs.get(kFiles.table);
  c.fake.faults.fail(Call::kExists, kFiles.table);
  EXPECT_EQ(c.run(), 5);
  EXPECT_FALSE(c.shown("+ Creating calls database"));
  EXPECT_TRUE(c.shown("! Cannot open areas database /opt/korvalin/AREAS.FDD, exiting..."));
  EXPECT_EQ(*c.fake.fs.get(kFiles.table), table);
  EXPECT_EQ(*c.fake.fs.get(kMareas), kOldList);
}

// Files another tool wrote in lower case, in a directory that cannot be listed (an I/O error, a
// directory that may be searched but not read): whether they are there cannot be told, so the
// run stops instead of starting a new database beside the old one or a second MAREAS.DAT.
TEST(FailurePaths, ADirectoryThatCannotBeListedIsNeverTakenForOneWithoutTheFile) {
  struct Case {
    const char* dir;
    const char* message;
  };
  const Case cases[] = {
      {"/opt/korvalin/", "! Cannot open areas database /opt/korvalin/AREAS.FDD, exiting..."},
      {"/bbs/concord/", "! Error creating Concord area-configuration /bbs/concord/MAREAS.DAT"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dir);
    Conversion c("KEEPBOARDNUMBERS=YES\r\n");
    c.database({{"A", 5, true}, {"B", 9, true}});
    c.areas({"A", "B", "C"});
    c.fake.fs.put(kMareas, kOldList);
    const std::string dir = k.dir;
    for (const std::string& path : c.fake.fs.paths()) {
      if (path.compare(0, dir.size(), dir) != 0) continue;
      std::string lower = path;
      for (std::size_t at = dir.size(); at < lower.size(); ++at)
        lower[at] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[at])));
      const std::string bytes = *c.fake.fs.get(path);
      c.fake.fs.remove(path);
      c.fake.fs.put_exact(lower, bytes);
    }
    std::map<std::string, std::string> before;
    for (const std::string& path : c.fake.fs.paths()) before[path] = *c.fake.fs.get(path);
    c.fake.fs.fail_listing(dir);
    EXPECT_EQ(c.run(), 5);
    EXPECT_TRUE(any_line_starts(c, k.message));
    EXPECT_FALSE(c.shown("+ Creating calls database"));
    std::set<std::string> names;  // the run's own configuration and error report aside
    for (const std::string& path : c.fake.fs.paths())
      if (path.find("KORVALIN.") == std::string::npos) names.insert(path);
    before.erase("KORVALIN.INI");
    std::set<std::string> want;
    for (const auto& [path, bytes] : before) {
      want.insert(path);
      EXPECT_TRUE(c.fake.fs.get(path) == bytes) << path << " changed";
    }
    EXPECT_EQ(names, want);
  }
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
      run.fake.fs.put(kMareas, kOldList);
      run.fake.faults.fail(call, c.file);
      EXPECT_EQ(run.run(), 5);
      EXPECT_TRUE(run.shown(c.message));
      EXPECT_EQ(*run.fake.fs.get(kMareas), kOldList);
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
    c.fake.fs.put(kMareas, kOldList);
    if (k.group_only)
      c.fake.faults.keep_only_group(k.file);
    else if (k.warning)
      c.fake.faults.fail(Call::kOwnerChange, k.file);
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
  const std::string old_file = kOldList + std::string(405 * 2 - kOldList.size(), 'o');
  c.fake.fs.put(kMareas, old_file);
  const std::string table = *c.fake.fs.get(kFiles.table);
  const std::string index = *c.fake.fs.get(kFiles.index);
  c.fake.fs.cut_writes_after(kMareas, 405 * 6 + 100);
  c.fake.faults.fail(Call::kWrite, kFiles.table, support::FaultyFileSystem::kNoSpace);
  c.fake.faults.fail(Call::kWrite, kFiles.index, support::FaultyFileSystem::kNoSpace);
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
    bool held = false;  // another program holds MAREAS.DAT: said after the cause
  };
  const std::string create = "! Error creating Concord area-configuration " + std::string(kMareas);
  const std::string write =
      "! Error while writing to Concord area-configuration " + std::string(kMareas);
  const Case cases[] = {
      {.what = "old file not writable",
       .call = Call::kOpenUpdate,
       .path = kMareas,
       .error = {FsError::Kind::kOther, 13},
       .message = create},
      {.what = "directory not writable",
       .call = Call::kCreateReplacement,
       .path = kMareas,
       .error = {FsError::Kind::kOther, 13, "/bbs/concord/"},
       .message = create},
      {.what = "record refused",
       .call = Call::kWrite,
       .path = kMareas,
       .error = {FsError::Kind::kOther, 27},
       .message = write},
      {.what = "rename refused",
       .call = Call::kCommit,
       .path = kMareas,
       .error = {FsError::Kind::kOther, 16},
       .message = write},
      {.what = "marked read-only",
       .call = Call::kOpenUpdate,
       .path = kMareas,
       .error = {FsError::Kind::kOther, 0, {}, platform::kReadOnly},
       .message = create},
      {.what = "held open by the BBS",
       .call = Call::kCommit,
       .path = kMareas,
       .error = {FsError::Kind::kInUse, 32},
       .message = write,
       .held = true},
      {.what = "locked by the BBS",
       .call = Call::kOpenUpdate,
       .path = kMareas,
       .error = {FsError::Kind::kInUse, 11},
       .message = create,
       .held = true},
      {.what = "no database directory",
       .call = Call::kCreateReplacement,
       .path = "/var/lib/bbs/AREAS.FDD",
       .error = {FsError::Kind::kNotFound, 2, "/var/lib/bbs/"},
       .message = "! Cannot create areas database, exiting..."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Conversion c("KEEPBOARDNUMBERS=YES\r\nDATABASE=/var/lib/bbs\r\n");
    c.areas({"A"});
    c.fake.fs.put(kMareas, kOldList);
    c.fake.faults.fail(k.call, k.path, k.error);
    EXPECT_EQ(c.run(), 5);
    const std::vector<std::string>& lines = c.fake.terminal.lines;
    const auto at = std::find(lines.begin(), lines.end(), k.message);
    ASSERT_NE(at, lines.end());
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(*(at + 1), "- Cause: " + platform::cause_text(k.error));
    const std::string holder =
        "- Another program holds " + std::string(kMareas) + " open; convert while the BBS is down";
    EXPECT_EQ(at + 2 != lines.end() && *(at + 2) == holder, k.held);
    EXPECT_EQ(*c.fake.fs.get(kMareas), kOldList);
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

// The settings of the installation below `root` ("" on the in-memory files), its directories
// aside.
std::string settings(const std::string& root) {
  return "KEEPBOARDNUMBERS=YES\r\nSTRUCTURED=YES\r\nLOGNAME=" + root + "/var/log/korvalin.log\r\n";
}

// By upper-cased path: the run names its files in upper case.
std::string key(std::string path) {
  for (char& ch : path) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return path;
}

// What a run is judged by: every file but the log, the error report and the configuration,
// which each run adds to or writes itself.
Files judged(Files files) {
  for (const char* own : {"/var/log/korvalin.log", "/opt/korvalin/KORVALIN.ERR", "KORVALIN.INI"})
    files.erase(key(own));
  return files;
}

Files files_of(const support::MemoryFileSystem& fs) {
  Files out;
  for (const std::string& p : fs.paths()) out[key(p)] = *fs.get(p);
  return out;
}

// The board number of each tag in the area database.
std::map<std::string, long> boards_in(platform::FileSystem& fs, const dbase::DbaseFiles& files,
                                      platform::Clock& clock) {
  std::map<std::string, long> out;
  dbase::DbaseTable table = dbase::DbaseTable::open(fs, files, concord::area_table_layout(), clock);
  for (table.go_top(); !table.at_end(); table.skip()) {
    std::string tag = table.get_text("AREATAG");
    tag.erase(tag.find_last_not_of(' ') + 1);
    out[tag] = static_cast<long>(table.get_number("CBOARD"));
  }
  table.close();
  return out;
}

// Whole runs on the in-memory files, through the fault wrapper over them.
class InMemory {
 public:
  explicit InMemory(const Files& files) {
    for (const auto& [path, bytes] : files) c_.fake.fs.put(path, bytes);
  }
  support::FaultyFileSystem& faults() { return c_.fake.faults; }
  int run() { return c_.run(); }
  const std::vector<std::string>& lines() const { return c_.fake.terminal.lines; }
  Files files() const { return files_of(c_.fake.fs); }
  std::map<std::string, long> boards() { return boards_in(c_.fake.fs, kFiles, c_.fake.clock); }
  bool held(const std::string& path) const { return c_.fake.fs.in_use(path); }

 private:
  Conversion c_{settings("")};
};

// Whole runs on the host's files in a temporary directory, through the wrapper over the host's
// file system: the host's own clean-up is what a failure leaves there.
class OnDisk {
 public:
  explicit OnDisk(const Files& files) {
    for (const auto& [path, bytes] : files)
      if (path != key("KORVALIN.INI")) dir_.put(path.substr(1), bytes);
    parts_.terminal.plain_mode = true;
    parts_.info.program = dir_ / "opt/korvalin/korvalin";
  }
  support::FaultyFileSystem& faults() { return faults_; }
  int run() {
    parts_.terminal.lines.clear();
    dir_.put("KORVALIN.INI", "[SETTINGS]\r\nFMAIL=" + dir_.path() + "/bbs/fmail\r\nCONCORD=" +
                                 dir_.path() + "/bbs/concord\r\n" + settings(dir_.path()));
    return app::run_tool(sys_, {"/NOWAIT", "/C" + dir_ / "KORVALIN.INI"});
  }
  const std::vector<std::string>& lines() const { return parts_.terminal.lines; }
  // By path below the directory, as the in-memory files name them; directories are left out
  // and anything else (a temporary left behind) is in.
  Files files() const {
    Files out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
      if (entry.is_directory()) continue;
      const std::string relative = entry.path().lexically_relative(dir_.path()).generic_string();
      out[key(relative == "KORVALIN.INI" ? relative : "/" + relative)] = dir_.get(relative);
    }
    return out;
  }
  std::map<std::string, long> boards() {
    return boards_in(*host_, {dir_.path() + kFiles.table, dir_.path() + kFiles.index},
                     parts_.clock);
  }
  // Whether some handle still holds the file: it can then not be held again.
  bool held(const std::string& path) const {
    const auto opened = host_->open_exclusive(dir_.path() + path);
    return !opened && opened.error().in_use();
  }

 private:
  support::TempDir dir_;
  std::unique_ptr<platform::FileSystem> host_ = platform::host_file_system();
  support::FaultyFileSystem faults_{*host_};
  support::FakeSystem parts_;  // the clock, keyboard, terminal and system facts
  platform::System sys_{faults_, parts_.clock, parts_.keys, parts_.terminal, parts_.info};
};

template <class Place>
class FaultInjection : public testing::Test {};

struct PlaceNames {
  template <class Place>
  static std::string GetName(int) {
    return std::is_same_v<Place, InMemory> ? "InMemory" : "OnDisk";
  }
};

using Places = testing::Types<InMemory, OnDisk>;
TYPED_TEST_SUITE(FaultInjection, Places, PlaceNames);

bool any_line(const std::vector<std::string>& lines, char start) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return !l.empty() && l[0] == start; });
}

// Every call of one whole run fails in turn, one per run. A run either succeeds with the files
// an undisturbed run writes, or ends with 5 and a message, MAREAS.DAT the old one (or, failing
// after the commit, the finished one), the database the old one or one whose numbers the
// undisturbed run also gives, no file left behind and no file still held; the next undisturbed
// run then gives the undisturbed result.
TYPED_TEST(FaultInjection, NoFailedCallPassesForSuccessOrLeavesDamage) {
  using Place = TypeParam;
  Files before;
  {
    Conversion first{settings("")};
    first.database({{"FIDO.SYSOP", 7, true}, {"LOCAL.CHAT", 3, true}});
    first.areas({"LOCAL.CHAT", "FIDO.SYSOP", "NEW.ONE", "NEW.TWO"});
    ASSERT_EQ(first.run(), 0);
    first.areas({"LOCAL.CHAT", "FIDO.SYSOP", "NEW.TWO", "NEW.THREE", "NEW.FOUR"});
    before = files_of(first.fake.fs);
  }
  Place undisturbed(before);
  ASSERT_EQ(undisturbed.run(), 0);
  const Files after = judged(undisturbed.files());
  const std::map<std::string, long> boards = undisturbed.boards();
  const std::uint64_t calls = undisturbed.faults().calls();
  ASSERT_GT(calls, 20u);

  for (std::uint64_t k = 1; k <= calls; ++k) {
    Place i(before);
    i.faults().fail_call_number(k);
    const int code = i.run();
    SCOPED_TRACE(testing::Message()
                 << "call " << k << ": " << i.faults().failed_call().value_or("?"));
    const Files now = judged(i.files());
    if (code == 0) {
      EXPECT_EQ(now, after);
    } else {
      ASSERT_EQ(code, 5);
      EXPECT_TRUE(any_line(i.lines(), '!') || any_line(i.lines(), '?'));
      // A failure after the commit (the log's last lines) leaves the finished result in place.
      const bool old = now.at(key(kMareas)) == before.at(key(kMareas));
      EXPECT_TRUE(old || now == after);
      std::set<std::string> names, want_names;
      for (const auto& [p, b] : now) names.insert(p);
      for (const auto& [p, b] : judged(before)) want_names.insert(p);
      EXPECT_EQ(names, want_names);  // nothing left behind
      if (now.at(key(kFiles.table)) != before.at(key(kFiles.table))) {
        for (const auto& [tag, board] : i.boards()) EXPECT_EQ(boards.at(tag), board) << tag;
      }
    }
    EXPECT_FALSE(i.held(kFiles.table));
    EXPECT_FALSE(i.held(kFiles.index));
    i.faults().fail_call_number(0);
    ASSERT_EQ(i.run(), 0);
    EXPECT_EQ(i.files().at(key(kMareas)), after.at(key(kMareas)));
    EXPECT_EQ(i.boards(), boards);
  }
}

}  // namespace fault_injection

}  // namespace

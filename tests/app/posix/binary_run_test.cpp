// The real program in a temporary directory, run as a batch job would run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "concord/mareas_reader.h"
#include "platform/host_system.h"
#include "support/fmail_builder.h"
#include "support/posix/process_runner.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// An installation: the program copied into bin/ (the area database lives beside it), FMail files
// in fmail/, the Concord directory concord/, and KORVALIN.INI naming them in upper case.
class Installation {
 public:
  // bin/ must exist before the copy. With no extra settings the configuration names no DATABASE,
  // so AREAS.FDD and AREAS.FDI end up beside the copied program.
  Installation() {
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "concord");
    fs::copy_file(KV_BINARY, dir_ / "bin/korvalin");
    settings("");
  }

  // KORVALIN.INI with these lines added to [Settings].
  void settings(const std::string& more) {
    // Writes the whole file again, so lines from an earlier call are gone. The extra lines stand
    // last and win over the base ones of the same key. The directories exist in lower case, so on
    // a case-sensitive file system the names are found only by a search that ignores case.
    dir_.put("KORVALIN.INI",
             "[Settings]\r\nFMAIL=FMAIL\r\nCONCORD=CONCORD\r\nKEEPBOARDNUMBERS=YES\r\n"
             "LOGNAME=run.log\r\n" +
                 more);
  }

  // Replaces the FMail files with one netmail board and `count` areas tagged from FIDO.AREA0, so a
  // run writes count + 1 records: areas(3) gives 4. A later call with a higher count keeps the
  // earlier tags and adds new ones at the end.
  void areas(int count, const std::string& fmail_dir = "fmail") {
    support::FmailConfig cfg;
    support::FmailAka aka;
    aka.address = {2, 280, 1, 0};
    aka.netmail_board = 1;
    aka.board_name = "Netmail";
    cfg.akas.push_back(aka);
    support::FmailAreaFile ar;
    for (int i = 0; i < count; ++i) {
      support::FmailArea area;
      area.tag = "FIDO.AREA" + std::to_string(i);
      area.comment = "Area number " + std::to_string(i);
      area.path = "/bbs/msgbase/area" + std::to_string(i);
      area.group = static_cast<char>('A' + i % 5);
      ar.areas.push_back(area);
    }
    fs::create_directories(dir_ / fmail_dir);
    support::write_fmail(*platform::host_file_system(), dir_ / (fmail_dir + "/"), cfg, ar);
  }

  // Leaves the output pipe unread; the caller has to pass the process to support::finish to
  // collect its end.
  support::UnreadProcess start_unread() {
    return support::start_unread({dir_ / "bin/korvalin", "/NOWAIT"}, dir_.path());
  }

  // `on_line` sees the output lines as they arrive, and returning true has the run killed with
  // SIGKILL; the empty default lets it run to its end.
  support::ProcessResult run(const std::function<bool(const std::string&)>& on_line = {}) {
    return support::run_process({dir_ / "bin/korvalin", "/NOWAIT"}, dir_.path(), on_line);
  }

  // Under a file-size limit of `blocks` of 512 bytes, as `ulimit -f` sets it.
  support::ProcessResult run_with_file_size_limit(int blocks) {
    // sh takes the word after the script as $0, so the program path needs no quoting of its own
    // inside it. exec puts the program in the shell's place, which makes the exit code or signal
    // the program's own, and && stops a run whose limit could not be set.
    return support::run_process(
        {"/bin/sh", "-c", "ulimit -f " + std::to_string(blocks) + " && exec \"$0\" /NOWAIT",
         dir_ / "bin/korvalin"},
        dir_.path());
  }

  std::string get(const std::string& relative) const { return dir_.get(relative); }
  std::set<std::string> names(const std::string& relative) const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_ / relative)) out.insert(e.path().filename());
    return out;
  }
  std::string path(const std::string& relative) const { return dir_ / relative; }
  void mkdir(const std::string& relative) const { fs::create_directories(dir_ / relative); }
  // A MAREAS.DAT record takes 405 bytes, so 1620 bytes are 4 boards. The division drops a partial
  // record at the end without notice.
  std::size_t boards() const { return get("concord/MAREAS.DAT").size() / 405; }

 private:
  support::TempDir dir_;
};

TEST(BinaryRun, ABatchRunConvertsWithPlainLinesAndKeepsNumbersNextTime) {
  Installation inst;
  inst.areas(3);
  const support::ProcessResult first = inst.run();
  ASSERT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.lines.at(0).substr(0, 3), "\xE2\x95\x92") << "banner glyphs in UTF-8";
  for (const std::string& line : first.lines) EXPECT_EQ(line.find('\x1B'), std::string::npos);
  EXPECT_EQ(inst.boards(), 4u);
  EXPECT_EQ(inst.names("bin"), (std::set<std::string>{"AREAS.FDD", "AREAS.FDI", "korvalin"}));
  EXPECT_NE(inst.get("run.log").find("Firing up Korvalin\r\n"), std::string::npos);

  // The second run must produce the same bytes, board numbers included, with the table the first
  // one stored in bin/.
  const std::string before = inst.get("concord/MAREAS.DAT");
  ASSERT_EQ(inst.run().exit_code, 0);
  EXPECT_EQ(inst.get("concord/MAREAS.DAT"), before);
}

TEST(BinaryRun, AKillHalfwayLeavesTheOldFilesAndTheNextRunIsCorrect) {
  Installation inst;
  inst.areas(3000);
  ASSERT_EQ(inst.run().exit_code, 0);
  const std::string mareas = inst.get("concord/MAREAS.DAT");
  const std::string table = inst.get("bin/AREAS.FDD");
  const std::string index = inst.get("bin/AREAS.FDI");

  inst.areas(20000);
  int writes = 0;
  // Its lines reach the pipe in blocks of 64 KB, so the run may be two blocks (its own and the
  // pipe's) ahead of the line seen: 19,500 records and about 900 KB of lines are still to come,
  // enough that a fast run is still writing when the kill lands.
  const support::ProcessResult killed = inst.run([&](const std::string& line) {
    return line.rfind("- Writing 405 bytes", 0) == 0 && ++writes == 500;
  });
  ASSERT_EQ(killed.signal, SIGKILL);
  EXPECT_EQ(inst.get("concord/MAREAS.DAT"), mareas);
  EXPECT_EQ(inst.get("bin/AREAS.FDD"), table);
  EXPECT_EQ(inst.get("bin/AREAS.FDI"), index);
  EXPECT_EQ(inst.names("concord"), (std::set<std::string>{"MAREAS.DAT"})) << "no temporary file";
  EXPECT_EQ(inst.names("bin"), (std::set<std::string>{"AREAS.FDD", "AREAS.FDI", "korvalin"}));

  ASSERT_EQ(inst.run().exit_code, 0);
  ASSERT_EQ(inst.boards(), 20001u);
  const auto records = concord::parse_file(inst.get("concord/MAREAS.DAT"));
  EXPECT_EQ(records[0].TAG.text, "Netmail");
  EXPECT_EQ(records[3000].TAG.text, "FIDO.AREA2999") << "old areas keep their boards";
  EXPECT_EQ(records[4000].TAG.text, "FIDO.AREA3999");
}

TEST(BinaryRun, ASecondRunWhileTheDatabaseIsInUseEndsWithItsCauseAndNoReport) {
  Installation inst;
  inst.areas(2);
  ASSERT_EQ(inst.run().exit_code, 0);
  const std::string mareas = inst.get("concord/MAREAS.DAT");
  const std::string table = inst.get("bin/AREAS.FDD");

  const auto posix = platform::host_file_system();
  const auto held = posix->open_exclusive(inst.path("bin/AREAS.FDD"));  // as a run holds it
  ASSERT_TRUE(held);
  const support::ProcessResult second = inst.run();
  EXPECT_EQ(second.exit_code, 5);
  const auto at = std::find_if(second.lines.begin(), second.lines.end(), [](const auto& l) {
    return l.starts_with("! Cannot open areas database ") && l.ends_with("AREAS.FDD, exiting...");
  });
  ASSERT_NE(at, second.lines.end());
  ASSERT_NE(at + 1, second.lines.end());
  EXPECT_TRUE((at + 1)->starts_with("- Cause: ")) << *(at + 1);
  EXPECT_FALSE(fs::exists(inst.path("bin/KORVALIN.ERR")));
  EXPECT_EQ(inst.get("concord/MAREAS.DAT"), mareas);
  EXPECT_EQ(inst.get("bin/AREAS.FDD"), table);
}

bool has_line(const support::ProcessResult& result, const std::string& line) {
  return std::find(result.lines.begin(), result.lines.end(), line) != result.lines.end();
}

TEST(BinaryRun, AnInstalledProgramKeepsItsDatabaseInTheDatabaseDirectory) {
  Installation inst;
  inst.areas(3);
  inst.mkdir("data");
  inst.settings("DATABASE=data\r\n");  // relative to the current directory, any letter case
  // An attempt to write beside the program now fails for an ordinary user. Root is not bound by
  // permissions, so there the listing of bin/ below is what proves it.
  fs::permissions(inst.path("bin"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const support::ProcessResult run = inst.run();
  // Given back before any ASSERT can leave the test, since an ordinary user cannot delete files
  // from a directory without write permission.
  fs::permissions(inst.path("bin"), fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(inst.names("data"), (std::set<std::string>{"AREAS.FDD", "AREAS.FDI"}));
  EXPECT_EQ(inst.names("bin"), (std::set<std::string>{"korvalin"}));
  EXPECT_EQ(inst.boards(), 4u);
}

TEST(BinaryRun, DirectoriesNamedInUtf8AreFoundWhereAUtf8ConfigurationNamesThem) {
  const std::string zurich = "Z\xC3\xBCrich";
  // The d is written \x64 because a plain d after \xB3 would be read as one more hexadecimal digit
  // of the escape.
  const std::string lodz = "\xC5\x81\xC3\xB3\x64\xC5\xBA";  // Łódź
  Installation inst;
  inst.areas(2, zurich);
  inst.mkdir("concord/" + lodz);
  // Saved in UTF-8 by a Linux editor; the later lines take the place of the first ones.
  inst.settings("FMAIL=" + zurich + "\r\nCONCORD=" + inst.path("concord/" + lodz) + "\r\n");
  const support::ProcessResult run = inst.run();
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(inst.get("concord/" + lodz + "/MAREAS.DAT").size(), 3u * 405);
  EXPECT_EQ(inst.names("concord"), (std::set<std::string>{lodz}));
  // Shown in code page 437 (here turned into the terminal's UTF-8): "?" for what it lacks.
  EXPECT_TRUE(has_line(run, "+ Opening configuration file KORVALIN.INI"));
  EXPECT_TRUE(has_line(run, "+ Creating Concord area-configuration " + inst.path("concord/") +
                                "?\xC3\xB3\x64?/MAREAS.DAT"));
  // 0x81 is ü in code page 437, which the log keeps as it is.
  EXPECT_NE(inst.get("run.log").find("Opening FMail-configuration file Z\x81rich/FMAIL.CFG"),
            std::string::npos)
      << inst.get("run.log");
}

TEST(BinaryRun, ADatabaseDirectoryThatDoesNotExistCannotTakeTheDatabase) {
  Installation inst;
  inst.areas(2);
  inst.settings("DATABASE=nowhere\r\n");
  const support::ProcessResult run = inst.run();
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_TRUE(has_line(run, "! Cannot create areas database, exiting..."));
  // No database appears beside the program either: a DATABASE directory that fails has no
  // fallback.
  EXPECT_EQ(inst.names("bin"), (std::set<std::string>{"korvalin"}));
}

TEST(BinaryRun, AnErrorReportThatNoDirectoryTakesGoesToStandardError) {
  Installation inst;
  inst.areas(2);
  inst.mkdir("data");
  inst.settings("DATABASE=data\r\n");
  ASSERT_EQ(inst.run().exit_code, 0);
  // A damaged table: a runtime error.
  std::ofstream(inst.path("data/AREAS.FDD"), std::ios::binary | std::ios::trunc) << "no table";

  inst.mkdir("bin/KORVALIN.ERR");  // a report file that cannot be created
  const support::ProcessResult second = inst.run();
  EXPECT_EQ(second.exit_code, 5);
  EXPECT_TRUE(has_line(second, "! Unable to create error-log file"));
  const auto line_like = [](const support::ProcessResult& run, const std::string& start,
                            const std::string& end) {
    return std::any_of(run.lines.begin(), run.lines.end(), [&](const std::string& l) {
      return l.starts_with(start) && l.ends_with(end);
    });
  };
  EXPECT_TRUE(line_like(second, "- Cause: Is a directory (", "/bin/KORVALIN.ERR)"));
  EXPECT_TRUE(has_line(second, "! Runtime error detected, see file data/KORVALIN.ERR"));
  // The cause the report holds, on the screen too.
  EXPECT_TRUE(std::any_of(second.lines.begin(), second.lines.end(), [](const auto& l) {
    return l.starts_with("- Cause: data/AREAS.FDD is damaged");
  }));
  EXPECT_FALSE(line_like(second, "! Runtime error detected, see file ", "/bin/KORVALIN.ERR"));
  EXPECT_NE(inst.get("data/KORVALIN.ERR").find("CalledBy=OPENDBASE("), std::string::npos);

  fs::remove(inst.path("data/KORVALIN.ERR"));
  inst.mkdir("data/KORVALIN.ERR");
  const support::ProcessResult third = inst.run();
  EXPECT_EQ(third.exit_code, 5);
  ASSERT_TRUE(
      has_line(third, "! Runtime error detected, the error report follows on standard error"));
  EXPECT_FALSE(line_like(third, "! Runtime error detected, see file ", "KORVALIN.ERR"));
  // After the closing lines, in UTF-8.
  const auto closing = std::find_if(third.lines.begin(), third.lines.end(), [](const auto& l) {
    return l.starts_with("+ Korvalin active for ");
  });
  const auto report = std::find(third.lines.begin(), third.lines.end(), "[Error]");
  EXPECT_LT(closing, report);
  EXPECT_TRUE(has_line(third, "Version=1.00\xC3\x9F-2"));
  EXPECT_TRUE(std::any_of(report, third.lines.end(),
                          [](const auto& l) { return l.starts_with("CalledBy=OPENDBASE("); }));
}

// A root run (a cron job) writing into directories the BBS account owns follows none of that
// account's links to files it does not own; the sysop's own links keep working.
TEST(BinaryRun, ARootRunFollowsNoLinkThatAnotherUserPlantedWhereItWrites) {
  if (::geteuid() != 0) GTEST_SKIP() << "links owned by another user need root to be made";
  constexpr uid_t kBbs = 1234;
  struct Case {
    const char* link;  // planted by the BBS account, pointing to root's secret.dat
    std::vector<std::string> lines;
    const char* report;  // what KORVALIN.ERR says of it, where the refusal is a runtime error
  };
  const std::string refused = "symbolic link owned by another user";
  const Case cases[] = {
      {"concord/MAREAS.DAT",
       {"! Error creating Concord area-configuration CONCORD/MAREAS.DAT",
        "- Cause: " + refused + " (concord/MAREAS.DAT)"},
       nullptr},
      {"run.log",
       {"! Unable to open Korvalin's log file, exiting...", "- Cause: " + refused + " (run.log)"},
       nullptr},
      {"bin/AREAS.FDI", {}, "Description=Cannot_create_"},  // a runtime error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    Installation inst;
    inst.areas(2);
    const std::string secret = inst.path("secret.dat");
    std::ofstream(secret) << "root's";
    fs::create_symlink(secret, inst.path(c.link));
    ASSERT_EQ(::lchown(inst.path(c.link).c_str(), kBbs, kBbs), 0);
    const support::ProcessResult run = inst.run();
    EXPECT_EQ(run.exit_code, 5);
    const auto said =
        std::search(run.lines.begin(), run.lines.end(), c.lines.begin(), c.lines.end());
    EXPECT_NE(said, run.lines.end());
    if (c.report) {
      EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(), [](const std::string& line) {
        return line.starts_with("! Runtime error detected, see file ");
      }));
      const std::string report = inst.get("bin/KORVALIN.ERR");
      EXPECT_NE(report.find(c.report), std::string::npos) << report;
      EXPECT_NE(report.find("_symbolic_link_owned_by_another_user_("), std::string::npos);
    }
    EXPECT_EQ(inst.get("secret.dat"), "root's");
    EXPECT_TRUE(fs::is_symlink(inst.path(c.link)));
    EXPECT_FALSE(fs::exists(inst.path("bin/AREAS.FDD"))) << "no database written";
  }

  Installation sysop;  // the BBS account's own link to its own file
  sysop.areas(2);
  sysop.mkdir("bbs");
  std::ofstream(sysop.path("bbs/MAREAS.DAT")) << std::string("\x9E\x1A\x03\x05old", 7);
  ASSERT_EQ(::chown(sysop.path("bbs/MAREAS.DAT").c_str(), kBbs, kBbs), 0);
  fs::create_symlink("../bbs/MAREAS.DAT", sysop.path("concord/MAREAS.DAT"));
  ASSERT_EQ(::lchown(sysop.path("concord/MAREAS.DAT").c_str(), kBbs, kBbs), 0);
  ASSERT_EQ(sysop.run().exit_code, 0);
  EXPECT_EQ(sysop.get("bbs/MAREAS.DAT").size(), 3u * 405);
  EXPECT_TRUE(fs::is_symlink(sysop.path("concord/MAREAS.DAT")));
}

TEST(BinaryRun, AFileSizeLimitFailsTheWriteInsteadOfKillingTheRun) {
  Installation inst;
  inst.areas(1000);  // MAREAS.DAT of about 400 KB
  ASSERT_EQ(inst.run().exit_code, 0);
  const std::string mareas = inst.get("concord/MAREAS.DAT");
  // 1001 records of 405 bytes are 405,405 bytes, well above the limit of 600 * 512 = 307,200, so
  // the limited run is bound to hit it.
  ASSERT_GT(mareas.size(), 600u * 512);
  fs::remove(inst.path("run.log"));  // one run's log and the database stay well below the limit

  const support::ProcessResult limited = inst.run_with_file_size_limit(600);
  // Exceeding the limit raises SIGXFSZ, whose default action ends the process; the run has to see
  // a failed write instead and close normally with 5.
  EXPECT_EQ(limited.signal, 0) << "ended by a signal";
  EXPECT_EQ(limited.exit_code, 5);
  EXPECT_TRUE(std::any_of(limited.lines.begin(), limited.lines.end(), [](const auto& line) {
    return line.starts_with("! Error while writing to Concord area-configuration ");
  }));
  EXPECT_EQ(inst.get("concord/MAREAS.DAT"), mareas);
  EXPECT_EQ(inst.names("concord"), (std::set<std::string>{"MAREAS.DAT"})) << "no temporary file";
  EXPECT_EQ(inst.names("bin"), (std::set<std::string>{"AREAS.FDD", "AREAS.FDI", "korvalin"}));
}

TEST(BinaryRun, OneTerminationSignalEndsARunBlockedOnAPipeNobodyReads) {
  Installation inst;
  inst.areas(2);
  ASSERT_EQ(inst.run().exit_code, 0);
  const std::string mareas = inst.get("concord/MAREAS.DAT");
  const std::string table = inst.get("bin/AREAS.FDD");

  inst.areas(3000);  // far more lines than a pipe holds
  support::UnreadProcess process = inst.start_unread();
  // The signal must arrive while the run is stuck on the full pipe, so the test waits for that
  // state first.
  ASSERT_TRUE(support::wait_until_blocked(process, 20'000));
  kill(process.pid, SIGTERM);  // once, as timeout(1) does
  const support::ProcessResult ended = support::finish(process, 10'000);
  // finish kills a run that does not end in time, so a signal of 0 means that it left by itself.
  EXPECT_EQ(ended.signal, 0) << "the run was still blocked and had to be killed";
  EXPECT_EQ(ended.exit_code, 5);
  EXPECT_EQ(inst.get("concord/MAREAS.DAT"), mareas);
  EXPECT_EQ(inst.get("bin/AREAS.FDD"), table);
  EXPECT_NE(inst.get("run.log").find("  Ctrl-Break detected, aborting...\r\n"), std::string::npos);
}

// A break signal in the program's first instant, before anything of the run is set up: sent
// while blocked, so that it is pending when the program starts (a blocked signal stays blocked
// across exec, and the program unblocks it).
TEST(BinaryRun, ABreakSignalAtTheVeryStartEndsTheRunAsABreak) {
  Installation inst;
  inst.areas(2);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string program = inst.path("bin/korvalin");
    const pid_t pid = ::fork();
    if (pid == 0) {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, sig);
      ::sigprocmask(SIG_BLOCK, &set, nullptr);
      ::kill(::getpid(), sig);
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::close(out[0]);
      if (::chdir(inst.path("").c_str()) != 0) ::_exit(100);
      ::execl(program.c_str(), program.c_str(), "/NOWAIT", static_cast<char*>(nullptr));
      ::_exit(101);
    }
    ::close(out[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 5);
    EXPECT_NE(said.find("! Ctrl-Break detected, aborting..."), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(inst.path("concord/MAREAS.DAT")));
  }
}

// A user account made for a test and removed again.
class Account {
 public:
  Account() : name_("kvrace" + std::to_string(::getpid() % 100000)) {
    const std::string add =
        "useradd --system --no-create-home --shell /usr/sbin/nologin " + name_ + " >/dev/null 2>&1";
    if (std::system(add.c_str()) != 0) return;
    made_ = true;
    if (const passwd* pw = ::getpwnam(name_.c_str())) uid_ = pw->pw_uid, gid_ = pw->pw_gid;
  }
  ~Account() {
    if (made_) [[maybe_unused]]
      const int removed = std::system(("userdel " + name_).c_str());
  }
  Account(const Account&) = delete;
  Account& operator=(const Account&) = delete;

  bool ready() const { return made_ && uid_ != 0; }
  void own(const std::string& path) const {
    ASSERT_EQ(::lchown(path.c_str(), uid_, gid_), 0) << path;
  }
  // The account's loop: exchanges two names in its directory until the process is killed.
  [[noreturn]] void exchange_forever(const std::string& a, const std::string& b) const {
    if (::setgid(gid_) != 0 || ::setuid(uid_) != 0) ::_exit(1);
    for (;;) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
  }

 private:
  std::string name_;
  bool made_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

std::map<std::string, std::string> contents(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    out[entry.path().filename()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

// A root run converting into directories a BBS account owns, while that account swaps a name the
// run writes through between a link to its own file and a link to one of root's (or a directory
// on the way with a link to a root-only one), as fast as it can. Whatever the run meets, root's
// file stays as it was and nothing appears beside it.
TEST(BinaryRun, AnAccountSwappingLinksUnderARootRunNeverReachesRootsFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: it makes a user account and runs as root";
  const Account account;
  if (!account.ready()) GTEST_SKIP() << "no user account could be made (useradd)";

  // bin/ holds the program and KORVALIN.ERR, db/ the area database, concord/ MAREAS.DAT and
  // logs/ the log: all the account's. victim/ is root's alone.
  Installation inst;
  ASSERT_EQ(::chmod(inst.path("").c_str(), 0755), 0);
  inst.mkdir("db");
  inst.mkdir("logs");
  inst.settings("DATABASE=DB\r\nLOGNAME=LOGS/run.log\r\n");
  inst.areas(3);
  // Genuine files, so that each one the run would replace is one it accepts.
  ASSERT_EQ(inst.run().exit_code, 0);
  const std::string mareas = inst.get("concord/MAREAS.DAT");
  const std::string table = inst.get("db/AREAS.FDD");
  const std::string index = inst.get("db/AREAS.FDI");
  auto put = [&](const std::string& relative, const std::string& bytes) {
    std::ofstream(inst.path(relative), std::ios::binary) << bytes;
  };

  struct Case {
    const char* swapped;  // the account's name the run writes through
    std::string bytes;    // of the account's own file and of root's
    bool component;       // a directory on the way rather than the file
  };
  const Case cases[] = {
      {"concord/MAREAS.DAT", mareas, false},
      {"db/AREAS.FDD", table, false},
      {"db/AREAS.FDI", index, false},
      {"logs/run.log", "root's log\n", false},
      {"bin/KORVALIN.ERR", "root's report\n", false},
      {"concord", "", true},
      {"db", "", true},
      {"logs", "", true},
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.swapped);
    const std::string victim_dir = inst.path("victim");
    fs::remove_all(victim_dir);
    inst.mkdir("victim");
    ASSERT_EQ(::chmod(victim_dir.c_str(), 0700), 0);
    put("victim/root.dat", c.bytes);
    ASSERT_EQ(::chmod(inst.path("victim/root.dat").c_str(), 0600), 0);
    const auto victim = contents(victim_dir);

    const std::string name = inst.path(c.swapped);
    const std::string other = name + ".x";
    if (c.component) {
      fs::create_symlink(victim_dir, other);
    } else {
      fs::remove(name);
      put(std::string(c.swapped) + ".own", c.bytes);
      fs::create_symlink(fs::path(name).filename().string() + ".own", name);
      fs::create_symlink(inst.path("victim/root.dat"), other);
      account.own(name + ".own");
      account.own(name);
    }
    account.own(other);
    // A damaged table: every run ends in a runtime error, whose report goes to KORVALIN.ERR.
    if (std::string(c.swapped) == "bin/KORVALIN.ERR") put("db/AREAS.FDD", "damaged");
    for (const char* sub : {"bin", "db", "concord", "logs"}) account.own(inst.path(sub));

    const pid_t exchanger = ::fork();
    if (exchanger == 0) account.exchange_forever(name, other);
    for (int k = 0; k < 8 && std::chrono::steady_clock::now() < deadline; ++k) {
      SCOPED_TRACE(k);
      const support::ProcessResult result = inst.run();
      EXPECT_TRUE(result.exit_code == 0 || result.exit_code == 5) << result.exit_code;
      EXPECT_EQ(contents(victim_dir), victim) << "root's directory changed";
    }
    ::kill(exchanger, SIGKILL);
    ::waitpid(exchanger, nullptr, 0);

    // Back to plain files for the next case.
    if (fs::is_symlink(name)) {
      fs::remove(name);
      fs::rename(other, name);
    } else {
      fs::remove(other);
    }
    if (!c.component) {
      fs::remove(name);
      fs::remove(name + ".own");
    }
    put("concord/MAREAS.DAT", mareas);
    put("db/AREAS.FDD", table);
    put("db/AREAS.FDI", index);
  }
}

}  // namespace

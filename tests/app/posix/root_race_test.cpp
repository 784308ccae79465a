// A root run converting into directories a BBS account owns, while that account swaps the names
// the run writes through between a link to its own file and a link to one of root's, as fast as
// it can. Whatever the run meets, root's file stays as it was and nothing appears beside it.
// Needs root (to make the account and to run as root), as in CI; skipped otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/host_system.h"
#include "platform/temp_dir.h"
#include "support/fmail_builder.h"
#include "support/posix/process_runner.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// A user account made for the test and removed again.
class Account {
 public:
  Account() : name_("kvrace" + std::to_string(::getpid() % 100000)) {
    const std::string add = "useradd --system --no-create-home --shell /usr/sbin/nologin " +
                            name_ + " >/dev/null 2>&1";
    if (std::system(add.c_str()) != 0) return;
    made_ = true;
    if (const passwd* pw = ::getpwnam(name_.c_str())) uid_ = pw->pw_uid, gid_ = pw->pw_gid;
  }
  ~Account() {
    if (made_) [[maybe_unused]] const int removed = std::system(("userdel " + name_).c_str());
  }
  Account(const Account&) = delete;
  Account& operator=(const Account&) = delete;

  bool ready() const { return made_ && uid_ != 0; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }

 private:
  std::string name_;
  bool made_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// The account's loop: exchanges two names in its directory until it is killed.
class Exchanger {
 public:
  Exchanger(const Account& account, const std::string& a, const std::string& b) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    if (::setgid(account.gid()) != 0 || ::setuid(account.uid()) != 0) ::_exit(1);
    for (;;) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
  }
  ~Exchanger() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Exchanger(const Exchanger&) = delete;
  Exchanger& operator=(const Exchanger&) = delete;

 private:
  pid_t pid_ = -1;
};

Files contents(const std::string& dir) {
  Files out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    out[entry.path().filename()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

void own(const Account& account, const std::string& path) {
  ASSERT_EQ(::lchown(path.c_str(), account.uid(), account.gid()), 0) << path;
}

TEST(RootRace, AnAccountSwappingLinksUnderARootRunNeverReachesRootsFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: it makes a user account and runs as root";
  const Account account;
  if (!account.ready()) GTEST_SKIP() << "no user account could be made (useradd)";

  // bin/ holds the program and KORVALIN.ERR, db/ the area database, concord/ MAREAS.DAT and
  // logs/ the log: all the account's. victim/ is root's alone.
  testing_support::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  for (const char* sub : {"bin", "db", "concord", "logs", "fmail"}) fs::create_directories(dir / sub);
  fs::copy_file(KV_BINARY, dir / "bin/korvalin");
  dir.put("KORVALIN.INI",
          "[Settings]\r\nFMAIL=FMAIL\r\nCONCORD=CONCORD\r\nKEEPBOARDNUMBERS=YES\r\n"
          "DATABASE=DB\r\nLOGNAME=LOGS/run.log\r\n");
  support::FmailConfig cfg;
  support::FmailAka aka;
  aka.address = {2, 280, 1, 0};
  aka.netmail_board = 1;
  aka.board_name = "Netmail";
  cfg.akas.push_back(aka);
  support::FmailAreaFile ar;
  for (int i = 0; i < 3; ++i) {
    support::FmailArea area;
    area.tag = "AREA" + std::to_string(i);
    area.path = "/bbs/msgbase/area" + std::to_string(i);
    ar.areas.push_back(area);
  }
  support::write_fmail(*platform::host_file_system(), dir / "fmail/", cfg, ar);
  auto run = [&] { return support::run_process({dir / "bin/korvalin", "/NOWAIT"}, dir.path()); };
  // Genuine files to copy, so that each one the run would replace is one it accepts.
  ASSERT_EQ(run().exit_code, 0);
  const std::string mareas = dir.get("concord/MAREAS.DAT");
  const std::string table = dir.get("db/AREAS.FDD");
  const std::string index = dir.get("db/AREAS.FDI");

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
    fs::remove_all(dir / "victim");
    fs::create_directories(dir / "victim");
    ASSERT_EQ(::chmod((dir / "victim").c_str(), 0700), 0);
    dir.put("victim/root.dat", c.bytes);
    ASSERT_EQ(::chmod((dir / "victim/root.dat").c_str(), 0600), 0);
    const Files victim = contents(dir / "victim");

    const std::string name = dir / c.swapped;
    const std::string other = name + ".x";
    std::error_code ignored;
    fs::remove_all(other, ignored);
    if (c.component) {
      fs::create_symlink(dir / "victim", other);
    } else {
      fs::remove(name, ignored);
      dir.put(std::string(c.swapped) + ".own", c.bytes);
      fs::create_symlink(fs::path(name).filename().string() + ".own", name);
      fs::create_symlink(dir / "victim/root.dat", other);
      own(account, name + ".own");
      own(account, name);
    }
    own(account, other);
    // A damaged table: every run ends in a runtime error, whose report goes to KORVALIN.ERR.
    if (std::string(c.swapped) == "bin/KORVALIN.ERR") dir.put("db/AREAS.FDD", "damaged");
    for (const char* sub : {"bin", "db", "concord", "logs"}) own(account, dir / sub);

    {
      const Exchanger exchanger(account, name, other);
      for (int k = 0; k < 8 && std::chrono::steady_clock::now() < deadline; ++k) {
        SCOPED_TRACE(k);
        const support::ProcessResult result = run();
        EXPECT_TRUE(result.exit_code == 0 || result.exit_code == 5) << result.exit_code;
        ASSERT_EQ(contents(dir / "victim"), victim) << "root's directory changed";
      }
    }
    // Back to plain files for the next case.
    if (fs::is_symlink(name)) {
      fs::remove(name);
      fs::rename(other, name);
    } else {
      fs::remove(other);
    }
    fs::remove(name + ".own", ignored);
    if (!c.component) fs::remove(name);
    dir.put("concord/MAREAS.DAT", mareas);
    dir.put("db/AREAS.FDD", table);
    dir.put("db/AREAS.FDI", index);
  }
}

}  // namespace

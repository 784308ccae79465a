#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/file_system_contract.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

using platform::PosixFileSystem;
using support::bytes;
using support::read_all;
using support::TempDir;

// The system's own listings, except those of `unlistable` directories, which fail as a disk
// that cannot be read does: a failure that bites as root too.
struct FailingLister : platform::DirectoryLister {
  platform::PosixDirectoryLister system;
  std::set<std::string> unlistable;

  platform::Existence has_entry(const std::string& path) override { return system.has_entry(path); }
  platform::Result<std::vector<std::string>> list(const std::string& dir) override {
    if (unlistable.count(dir)) return platform::FsError{platform::FsError::Kind::kOther, EIO};
    return system.list(dir);
  }
};

// The host's files in a temporary directory, replacements unnamed until committed or named.
template <bool kUnnamed>
class PosixSubject : public contract::InTempDir {
 public:
  static constexpr contract::Traits kTraits{
      .in_progress = kUnnamed ? contract::InProgress::kUnnamed : contract::InProgress::kTemporary};

  platform::FileSystem& fs() { return fs_; }
  std::vector<std::string> make_special_files() {
    EXPECT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", path("MAREAS.DAT"));
    return {"fifo", "MAREAS.DAT"};
  }
  bool is_special(const std::string& relative) const {
    struct stat st {};
    return ::lstat(path(relative).c_str(), &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISLNK(st.st_mode));
  }
  bool make_unlistable(const std::string& dir) {
    lister_.unlistable.insert(path(dir) + "/");
    return true;
  }

 private:
  FailingLister lister_;
  PosixFileSystem fs_{PosixFileSystem::Options{kUnnamed, &lister_}};
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(PosixUnnamed, FileSystemContract, PosixSubject<true>);
INSTANTIATE_TYPED_TEST_SUITE_P(PosixNamed, FileSystemContract, PosixSubject<false>);
}  // namespace contract

namespace {

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Runs `child` in a forked process; its result is the child's exit code.
int in_other_process(const std::function<int()>& child) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(child());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int kCannotDropRoot = 77;

// Runs `checks` in a child process as a user that permissions apply to: as root, the user
// nobody. Their failures are printed there and fail the test here.
void as_unprivileged_user(const std::function<void()>& checks) {
  const int code = in_other_process([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return kCannotDropRoot;
    checks();
    return testing::Test::HasFailure() ? 1 : 0;
  });
  if (code == kCannotDropRoot) GTEST_SKIP() << "root cannot give up its rights here";
  EXPECT_EQ(code, 0) << "see the failures of the child process above";
}

// Where the system cannot look, the answer is not "no such file" but the reason: a symbolic-link
// loop on the way (which stops root too), or a directory that may not be searched.
TEST(PosixFileSystem, ALookThatIsRefusedIsNeitherYesNorNo) {
  TempDir dir;
  std::filesystem::create_symlink("loop", dir / "loop");
  dir.put("locked/FMAIL.AR", "areas");
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
  auto expect_refused = [&](const std::string& path, int code) {
    SCOPED_TRACE(path);
    PosixFileSystem fs;
    const platform::Existence found = fs.exists(path);
    EXPECT_TRUE(found.cannot_tell());
    EXPECT_EQ(found.error.os_code, code);
    const auto size = fs.file_size(path);
    ASSERT_FALSE(size);
    EXPECT_FALSE(size.error().not_found());
    EXPECT_EQ(size.error().os_code, code);
    EXPECT_EQ(fs.open_read(path).error().os_code, code);
    EXPECT_FALSE(fs.open_append(path));
    EXPECT_FALSE(fs.create_replacement(path));
  };
  expect_refused(dir / "loop/FMAIL.AR", ELOOP);
  expect_refused(dir / "LOOP/fmail.ar", ELOOP);
  as_unprivileged_user([&] { expect_refused(dir / "locked/FMAIL.AR", EACCES); });
  ::chmod((dir / "locked").c_str(), 0755);
}

// A directory that may be searched but not read cannot be listed: a file whose name differs in
// letter case may be there, so it is not missing (nor is any other name free).
TEST(PosixFileSystem, ADirectoryThatMayBeSearchedButNotReadMakesNoFileMissing) {
  TempDir dir;
  dir.put("db/areas.fdd", "table");
  ASSERT_EQ(::chmod((dir / "db").c_str(), 0111), 0);
  as_unprivileged_user([&] {
    PosixFileSystem fs;
    const platform::Existence found = fs.exists(dir / "db/AREAS.FDD");
    EXPECT_TRUE(found.cannot_tell());
    EXPECT_EQ(found.error.os_code, EACCES);
    EXPECT_EQ(found.error.path, dir / "db/");
    EXPECT_EQ(fs.create_replacement(dir / "db/AREAS.FDD").error().os_code, EACCES);
    EXPECT_TRUE(fs.exists(dir / "db/areas.fdd").yes());
  });
  ::chmod((dir / "db").c_str(), 0755);
  EXPECT_EQ(dir.names("db"), std::set<std::string>{"areas.fdd"});
}

TEST(PosixFileSystem, NewFilesKeepTheGivenNameAndRelativePathsStartAtTheCurrentDirectory) {
  TempDir dir;
  dir.put("concord/old.dat", "");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  PosixFileSystem fs;
  auto file = fs.open_append("CONCORD\\MAREAS.DAT");
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(file);
  EXPECT_TRUE((*file)->write(bytes("board")));
  EXPECT_EQ(dir.names("concord"), (std::set<std::string>{"MAREAS.DAT", "old.dat"}));
  EXPECT_EQ(dir.get("concord/MAREAS.DAT"), "board");
}

class PosixReplacement : public testing::TestWithParam<bool> {
 protected:
  PosixFileSystem fs{PosixFileSystem::Options{GetParam()}};
  TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(PosixFileSystem, PosixReplacement, testing::Bool(),
                         [](const auto& test) { return test.param ? "Unnamed" : "Named"; });

TEST_P(PosixReplacement, CommitKeepsTheTargetsModeAndOwner) {
  dir.put("areas.fdd", "old table");
  ASSERT_EQ(::chmod((dir / "areas.fdd").c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir / "areas.fdd").c_str(), 1234, 5678), 0);
  }
  auto replacement = fs.create_replacement(dir / "AREAS.FDD");
  ASSERT_TRUE(replacement);
  EXPECT_TRUE((*replacement)->write(bytes("new table")));
  const auto committed = (*replacement)->commit();
  ASSERT_TRUE(committed);
  EXPECT_EQ(committed->ownership, platform::Ownership::kKept);
  EXPECT_EQ(mode_of(dir / "areas.fdd"), 0640u);
  if (root) {
    struct stat st {};
    ASSERT_EQ(::stat((dir / "areas.fdd").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
}

TEST_P(PosixReplacement, ReplacingASymbolicLinkReplacesTheFileItPointsTo) {
  dir.put("data/areas.fdd", "old");
  std::filesystem::create_directory(dir / "prog");
  std::filesystem::create_symlink("../data/areas.fdd", dir / "prog/areas.fdd");
  auto replacement = fs.create_replacement(dir / "PROG/AREAS.FDD");
  ASSERT_TRUE(replacement);
  EXPECT_TRUE((*replacement)->write(bytes("new")));
  ASSERT_TRUE((*replacement)->commit());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "prog/areas.fdd"));
  EXPECT_EQ(std::filesystem::read_symlink(dir / "prog/areas.fdd"), "../data/areas.fdd");
  EXPECT_EQ(dir.get("data/areas.fdd"), "new");
  EXPECT_EQ(dir.names("data"), std::set<std::string>{"areas.fdd"});
}

// A file nobody may write is left alone, by root too, whom its mode would not stop; one write
// bit for anyone makes it writable as before, and reading is never refused.
TEST_P(PosixReplacement, AFileWithoutWriteBitsIsNeitherWrittenNorReplaced) {
  dir.put("MAREAS.DAT", "old");
  std::filesystem::create_symlink("MAREAS.DAT", dir / "link.dat");
  for (const mode_t mode : {0444, 0400, 0000}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod((dir / "MAREAS.DAT").c_str(), mode), 0);
    for (const char* name : {"MAREAS.DAT", "LINK.DAT"}) {
      const auto check = [&](const platform::FsError& error) {
        EXPECT_EQ(error.os_code, 0) << name;
        EXPECT_STREQ(error.reason, platform::kReadOnly) << name;
      };
      const auto update = fs.open_update(dir / name);
      ASSERT_FALSE(update);
      check(update.error());
      const auto held = fs.open_exclusive(dir / name);
      ASSERT_FALSE(held);
      check(held.error());
      const auto replacement = fs.create_replacement(dir / name);
      ASSERT_FALSE(replacement);
      check(replacement.error());
    }
    EXPECT_EQ(dir.get("MAREAS.DAT"), "old");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"MAREAS.DAT", "link.dat"}));
  }
  ASSERT_EQ(::chmod((dir / "MAREAS.DAT").c_str(), 0444), 0);
  EXPECT_TRUE(fs.open_read(dir / "MAREAS.DAT")) << (::geteuid() == 0 ? "root" : "owner");
  ASSERT_EQ(::chmod((dir / "MAREAS.DAT").c_str(), 0464), 0);
  if (::geteuid() == 0) {
    EXPECT_TRUE(fs.open_update(dir / "MAREAS.DAT"));
  }
  auto replacement = fs.create_replacement(dir / "MAREAS.DAT");
  ASSERT_TRUE(replacement);
  EXPECT_TRUE((*replacement)->write(bytes("new")));
  EXPECT_TRUE((*replacement)->commit());
  EXPECT_EQ(dir.get("MAREAS.DAT"), "new");
}

// A kill between naming a replacement and renaming it leaves the temporary file; the next
// replacement of the same file removes it, unless its writer is still running.
TEST_P(PosixReplacement, LeftoversOfEndedWritersAreRemoved) {
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string dead = ".MAREAS.DAT." + std::to_string(ended) + "-1.tmp";
  const std::string alive = ".MAREAS.DAT." + std::to_string(::getppid()) + "-1.tmp";
  dir.put(dead, "stale");
  dir.put(alive, "in progress");
  dir.put(".OTHER.DAT." + std::to_string(ended) + "-1.tmp", "another file's");
  dir.put("MAREAS.DAT", "old");
  const std::string other = ".OTHER.DAT." + std::to_string(ended) + "-1.tmp";
  EXPECT_TRUE(fs.create_replacement(dir / "MAREAS.DAT"));  // and dropped again
  EXPECT_EQ(dir.names(), (std::set<std::string>{alive, other, "MAREAS.DAT"}));
}

// A dry run asks whether the replacement could be made: it removes no ended writer's leftover
// and names no file, also where files cannot be made unnamed; a directory that may not be
// written gives the reason the replacement would give.
TEST_P(PosixReplacement, AskingWhetherAReplacementCanBeMadeChangesNothing) {
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string dead = ".MAREAS.DAT." + std::to_string(ended) + "-1.tmp";
  dir.put(dead, "stale");
  dir.put("MAREAS.DAT", "old");
  EXPECT_TRUE(fs.can_replace(dir / "MAREAS.DAT"));
  EXPECT_TRUE(fs.can_replace(dir / "NEW.DAT"));
  EXPECT_EQ(dir.names(), (std::set<std::string>{dead, "MAREAS.DAT"}));
  std::filesystem::create_directory(dir / "sub");
  EXPECT_EQ(fs.can_replace(dir / "sub").error().os_code, EISDIR);
  if (::geteuid() == 0) return;  // root may write anywhere
  ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
  const platform::Status refused = fs.can_replace(dir / "MAREAS.DAT");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().os_code, EACCES);
}

// flock holds between processes as it does between the open files of one.
TEST(PosixFileSystem, AnAppendingOpenThatMustNotWaitTellsAFifoWithoutAReader) {
  TempDir dir;
  const std::string fifo = dir / "log.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  platform::PosixFileSystem fs;
  const auto alone = fs.open_append_now(fifo);
  ASSERT_FALSE(alone);
  EXPECT_TRUE(alone.error().no_reader());

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto log = fs.open_append_now(fifo);
  ASSERT_TRUE(log);
  const std::string line = "+ 12:00:00  line\r\n";
  EXPECT_TRUE((*log)->write({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()}));
  char got[64] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), static_cast<ssize_t>(line.size()));
  ::close(reader);

  // Files that are no FIFO open as they always do, created when missing.
  EXPECT_TRUE(fs.open_append_now(dir / "NEW.LOG"));
  EXPECT_TRUE(std::filesystem::exists(dir / "NEW.LOG"));
  EXPECT_FALSE(fs.open_append_now(dir / "none/NEW.LOG").ok());
}

TEST(PosixFileSystem, AnExclusiveHoldRefusesOtherProcessesUntilDropped) {
  TempDir dir;
  dir.put("areas.fdd", "table");
  PosixFileSystem fs;
  const std::string path = dir / "AREAS.FDD";
  {
    auto holder = fs.open_exclusive(path);
    ASSERT_TRUE(holder);
    EXPECT_EQ(in_other_process([&] {
                PosixFileSystem other;
                const auto refused = other.open_exclusive(path);
                return !refused && refused.error().in_use() ? 0 : 1;
              }),
              0);
  }
  EXPECT_EQ(in_other_process([&] {
              PosixFileSystem other;
              return other.open_exclusive(path) ? 0 : 1;
            }),
            0);
}

}  // namespace

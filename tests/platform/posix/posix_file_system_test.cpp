#include "platform/posix/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/file_contents.h"
#include "platform/temp_dir.h"

namespace {

using platform::PosixFileSystem;
using testing_support::bytes;
using testing_support::read_all;
using testing_support::TempDir;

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

TEST(PosixFileSystem, PathsResolveIgnoringCaseWithEitherSeparator) {
  TempDir dir;
  dir.put("fmail/sub/fmail.cfg", "cfg");
  dir.put("fmail/Exact.ar", "exact");
  dir.put("fmail/EXACT.AR", "upper");
  PosixFileSystem fs;
  struct Case {
    std::string path;
    std::optional<std::string> contents;
  };
  const Case cases[] = {
      {dir.path() + "\\FMAIL\\SUB\\FMAIL.CFG", "cfg"},
      {dir.path() + "/FMail/sub\\Fmail.Cfg", "cfg"},
      {dir.path() + "/fmail/sub/fmail.cfg", "cfg"},
      {dir.path() + "/FMAIL/Exact.ar", "exact"},  // an exact match wins over the others
      {dir.path() + "/FMAIL/EXACT.AR", "upper"},
      {dir.path() + "/FMAIL/exact.AR", "upper"},  // no exact match: the lowest in byte order
      {dir.path() + "/FMAIL/SUB/FMAIL.AR", std::nullopt},
      {dir.path() + "/NOSUCH/FMAIL.CFG", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fs.exists(c.path).yes(), c.contents.has_value());
    auto file = fs.open_read(c.path);
    ASSERT_EQ(file.ok(), c.contents.has_value());
    if (c.contents) {
      EXPECT_EQ(read_all(**file), *c.contents);
      EXPECT_EQ(*fs.file_size(c.path), c.contents->size());
    } else {
      EXPECT_TRUE(fs.exists(c.path).no());
      EXPECT_TRUE(file.error().not_found());
      EXPECT_TRUE(fs.file_size(c.path).error().not_found());
    }
  }
  EXPECT_TRUE(fs.exists(dir.path() + "/FMAIL").no());  // a directory is not a file
  EXPECT_FALSE(fs.open_read(dir.path() + "/FMAIL"));
  EXPECT_FALSE(fs.file_size(dir.path() + "/FMAIL"));
}

// Where the system cannot look, the answer is not "no such file" but the reason.
TEST(PosixFileSystem, ALookThatIsRefusedIsNeitherYesNorNo) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may look everywhere";
  TempDir dir;
  dir.put("locked/FMAIL.AR", "areas");
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
  PosixFileSystem fs;
  const std::string path = dir / "locked/FMAIL.AR";
  const platform::Existence found = fs.exists(path);
  EXPECT_TRUE(found.cannot_tell());
  EXPECT_EQ(found.error.os_code, EACCES);
  const auto size = fs.file_size(path);
  ASSERT_FALSE(size);
  EXPECT_FALSE(size.error().not_found());
  EXPECT_EQ(size.error().os_code, EACCES);
  EXPECT_EQ(fs.open_read(path).error().os_code, EACCES);
  ::chmod((dir / "locked").c_str(), 0755);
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

TEST(PosixFileSystem, UpdateKeepsTheContentsAndAppendingNeverEmptiesAFile) {
  TempDir dir;
  dir.put("a.dat", "0123456789");
  PosixFileSystem fs;
  {
    auto file = fs.open_update(dir / "A.DAT");
    ASSERT_TRUE(file);
    EXPECT_TRUE((*file)->write(bytes("ab")));
    EXPECT_TRUE((*file)->flush());
  }
  EXPECT_EQ(dir.get("a.dat"), "ab23456789");
  // Two handles appending, as two runs sharing a log: neither writes over the other.
  auto first = fs.open_append(dir / "A.DAT");
  auto second = fs.open_append(dir / "a.dat");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE((*first)->write(bytes("<1>")));
  EXPECT_TRUE((*second)->write(bytes("<2>")));
  EXPECT_TRUE((*first)->write(bytes("<3>")));
  EXPECT_EQ(dir.get("a.dat"), "ab23456789<1><2><3>");
}

class PosixReplacement : public testing::TestWithParam<bool> {
 protected:
  PosixFileSystem fs{PosixFileSystem::Options{GetParam()}};
  TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(PosixFileSystem, PosixReplacement, testing::Bool(),
                         [](const auto& test) { return test.param ? "Unnamed" : "Named"; });

TEST_P(PosixReplacement, CommitReplacesTheTargetKeepingItsMode) {
  dir.put("areas.fdd", "old table");
  ASSERT_EQ(::chmod((dir / "areas.fdd").c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir / "areas.fdd").c_str(), 1234, 5678), 0);
  }

  auto made = fs.create_replacement(dir / "AREAS.FDD");
  ASSERT_TRUE(made);
  auto& replacement = *made;
  EXPECT_TRUE(replacement->write(bytes("new table")));
  EXPECT_EQ(dir.get("areas.fdd"), "old table");
  const auto committed = replacement->commit();
  ASSERT_TRUE(committed);
  EXPECT_EQ(committed->ownership, platform::Ownership::kKept);
  EXPECT_EQ(dir.get("areas.fdd"), "new table");
  EXPECT_EQ(dir.names(), std::set<std::string>{"areas.fdd"});
  EXPECT_EQ(mode_of(dir / "areas.fdd"), 0640u);
  if (root) {
    struct stat st {};
    ASSERT_EQ(::stat((dir / "areas.fdd").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
  // The handle stays on the file, now under the target's name.
  EXPECT_TRUE(replacement->write(bytes("!")));
  EXPECT_EQ(dir.get("areas.fdd"), "new table!");
  EXPECT_FALSE(replacement->commit());
}

TEST_P(PosixReplacement, DroppedUncommittedLeavesTheTargetAndNoTrace) {
  dir.put("areas.fdi", "old index");
  {
    auto replacement = fs.create_replacement(dir / "AREAS.FDI");
    ASSERT_TRUE(replacement);
    EXPECT_TRUE((*replacement)->write(bytes("half an ind")));
  }
  EXPECT_EQ(dir.get("areas.fdi"), "old index");
  EXPECT_EQ(dir.names(), std::set<std::string>{"areas.fdi"});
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

TEST_P(PosixReplacement, AMissingTargetIsCreatedUnderTheGivenName) {
  auto replacement = fs.create_replacement(dir / "AREAS.FDD");
  ASSERT_TRUE(replacement);
  if (GetParam()) {
    EXPECT_EQ(dir.names(), std::set<std::string>{});  // unnamed until committed
  }
  EXPECT_TRUE((*replacement)->write(bytes("table")));
  ASSERT_TRUE((*replacement)->commit(platform::Naming::kNew));
  EXPECT_EQ(dir.names(), std::set<std::string>{"AREAS.FDD"});
  EXPECT_EQ(dir.get("AREAS.FDD"), "table");
}

// Two runs creating the same file at once: the later one must not replace the earlier one's.
TEST_P(PosixReplacement, ANewFileNeverTakesAnExistingName) {
  auto late = fs.create_replacement(dir / "AREAS.FDD");
  ASSERT_TRUE(late);
  EXPECT_TRUE((*late)->write(bytes("late")));
  dir.put("AREAS.FDD", "early");
  const auto committed = (*late)->commit(platform::Naming::kNew);
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().kind, platform::FsError::Kind::kExists);
  late->reset();
  EXPECT_EQ(dir.get("AREAS.FDD"), "early");
  EXPECT_EQ(dir.names(), std::set<std::string>{"AREAS.FDD"});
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

TEST_P(PosixReplacement, ALockedReplacementIsHeldFromTheMomentItTakesTheName) {
  dir.put("areas.fdd", "old");
  auto old_holder = std::move(*fs.open_exclusive(dir / "AREAS.FDD"));
  ASSERT_NE(old_holder, nullptr);
  auto replacement = std::move(*fs.create_replacement(dir / "AREAS.FDD"));
  ASSERT_NE(replacement, nullptr);
  ASSERT_TRUE(replacement->lock());
  EXPECT_TRUE(replacement->write(bytes("new")));
  ASSERT_TRUE(replacement->commit());
  old_holder.reset();
  EXPECT_TRUE(fs.open_exclusive(dir / "AREAS.FDD").error().in_use());
  replacement.reset();
  auto next = fs.open_exclusive(dir / "AREAS.FDD");
  ASSERT_TRUE(next);
  EXPECT_EQ(read_all(**next), "new");
}

TEST(PosixFileSystem, AnExclusiveHoldRefusesEveryOtherWritingOpen) {
  TempDir dir;
  dir.put("areas.fdd", "table");
  PosixFileSystem fs;
  const std::string path = dir / "AREAS.FDD";
  {
    auto holder = fs.open_exclusive(path);
    ASSERT_TRUE(holder);
    EXPECT_TRUE(fs.open_exclusive(path).error().in_use());  // a second open file, same process
    EXPECT_TRUE(fs.open_update(path).error().in_use());
    EXPECT_EQ(dir.get("areas.fdd"), "table");
    EXPECT_EQ(in_other_process([&] {
                PosixFileSystem other;
                const auto refused = other.open_exclusive(path);
                return !refused && refused.error().in_use() ? 0 : 1;
              }),
              0);
    EXPECT_TRUE(fs.open_read(path));  // exclusive use stops only those who ask for it
  }
  EXPECT_EQ(in_other_process([&] {
              PosixFileSystem other;
              return other.open_exclusive(path) ? 0 : 1;
            }),
            0);
}

}  // namespace

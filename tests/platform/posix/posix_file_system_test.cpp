#include "platform/posix/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/temp_dir.h"

namespace {

using platform::PosixFileSystem;
using testing_support::TempDir;

std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string read_all(platform::File& file) {
  std::string out(static_cast<std::size_t>(file.size()), '\0');
  file.seek(0);
  out.resize(file.read({reinterpret_cast<std::uint8_t*>(out.data()), out.size()}));
  return out;
}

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
    EXPECT_EQ(fs.exists(c.path), c.contents.has_value());
    auto file = fs.open_read(c.path);
    ASSERT_EQ(file != nullptr, c.contents.has_value());
    if (c.contents) {
      EXPECT_EQ(read_all(*file), *c.contents);
      EXPECT_EQ(fs.file_size(c.path), c.contents->size());
    }
  }
  EXPECT_FALSE(fs.exists(dir.path() + "/FMAIL"));  // a directory is not a file
  EXPECT_EQ(fs.open_read(dir.path() + "/FMAIL"), nullptr);
}

TEST(PosixFileSystem, NewFilesKeepTheGivenNameAndRelativePathsStartAtTheCurrentDirectory) {
  TempDir dir;
  dir.put("concord/old.dat", "");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  PosixFileSystem fs;
  auto file = fs.create("CONCORD\\MAREAS.DAT");
  std::filesystem::current_path(cwd);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->write(bytes("board")), 5u);
  EXPECT_EQ(dir.names("concord"), (std::set<std::string>{"MAREAS.DAT", "old.dat"}));
  EXPECT_EQ(dir.get("concord/MAREAS.DAT"), "board");
}

TEST(PosixFileSystem, CreateEmptiesAFileAndUpdateKeepsItsContents) {
  TempDir dir;
  dir.put("a.dat", "0123456789");
  PosixFileSystem fs;
  {
    auto file = fs.open_update(dir / "A.DAT");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->write(bytes("ab")), 2u);
    EXPECT_TRUE(file->seek_end());
    EXPECT_EQ(file->write(bytes("!")), 1u);
    EXPECT_TRUE(file->truncate(8));
    EXPECT_TRUE(file->flush());
  }
  EXPECT_EQ(dir.get("a.dat"), "ab234567");
  auto created = fs.create(dir / "A.DAT");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->size(), 0u);
  EXPECT_TRUE(fs.remove(dir / "A.DAT"));
  EXPECT_FALSE(fs.exists(dir / "a.dat"));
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

  auto replacement = fs.create_replacement(dir / "AREAS.FDD");
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(replacement->write(bytes("new table")), 9u);
  EXPECT_EQ(dir.get("areas.fdd"), "old table");
  ASSERT_TRUE(replacement->commit());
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
  EXPECT_EQ(replacement->write(bytes("!")), 1u);
  EXPECT_EQ(dir.get("areas.fdd"), "new table!");
  EXPECT_FALSE(replacement->commit());
}

TEST_P(PosixReplacement, DroppedUncommittedLeavesTheTargetAndNoTrace) {
  dir.put("areas.fdi", "old index");
  {
    auto replacement = fs.create_replacement(dir / "AREAS.FDI");
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->write(bytes("half an ind")), 11u);
  }
  EXPECT_EQ(dir.get("areas.fdi"), "old index");
  EXPECT_EQ(dir.names(), std::set<std::string>{"areas.fdi"});
}

TEST_P(PosixReplacement, ReplacingASymbolicLinkReplacesTheFileItPointsTo) {
  dir.put("data/areas.fdd", "old");
  std::filesystem::create_directory(dir / "prog");
  std::filesystem::create_symlink("../data/areas.fdd", dir / "prog/areas.fdd");
  auto replacement = fs.create_replacement(dir / "PROG/AREAS.FDD");
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(replacement->write(bytes("new")), 3u);
  ASSERT_TRUE(replacement->commit());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "prog/areas.fdd"));
  EXPECT_EQ(std::filesystem::read_symlink(dir / "prog/areas.fdd"), "../data/areas.fdd");
  EXPECT_EQ(dir.get("data/areas.fdd"), "new");
  EXPECT_EQ(dir.names("data"), std::set<std::string>{"areas.fdd"});
}

TEST_P(PosixReplacement, AMissingTargetIsCreatedUnderTheGivenName) {
  auto replacement = fs.create_replacement(dir / "AREAS.FDD");
  ASSERT_NE(replacement, nullptr);
  if (GetParam()) {
    EXPECT_EQ(dir.names(), std::set<std::string>{});  // unnamed until committed
  }
  EXPECT_EQ(replacement->write(bytes("table")), 5u);
  ASSERT_TRUE(replacement->commit());
  EXPECT_EQ(dir.names(), std::set<std::string>{"AREAS.FDD"});
  EXPECT_EQ(dir.get("AREAS.FDD"), "table");
}

TEST_P(PosixReplacement, ALockedReplacementIsHeldFromTheMomentItTakesTheName) {
  dir.put("areas.fdd", "old");
  auto old_holder = fs.open_exclusive(dir / "AREAS.FDD");
  ASSERT_NE(old_holder, nullptr);
  auto replacement = fs.create_replacement(dir / "AREAS.FDD");
  ASSERT_NE(replacement, nullptr);
  ASSERT_TRUE(replacement->lock());
  EXPECT_EQ(replacement->write(bytes("new")), 3u);
  ASSERT_TRUE(replacement->commit());
  old_holder.reset();
  EXPECT_EQ(fs.open_exclusive(dir / "AREAS.FDD"), nullptr);
  EXPECT_TRUE(fs.in_use(dir / "AREAS.FDD"));
  replacement.reset();
  auto next = fs.open_exclusive(dir / "AREAS.FDD");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(read_all(*next), "new");
}

TEST(PosixFileSystem, AnExclusiveHoldRefusesEveryOtherWritingOpen) {
  TempDir dir;
  dir.put("areas.fdd", "table");
  PosixFileSystem fs;
  const std::string path = dir / "AREAS.FDD";
  {
    auto holder = fs.open_exclusive(path);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(fs.open_exclusive(path), nullptr);  // a second open file, same process
    EXPECT_TRUE(fs.in_use(path));
    EXPECT_EQ(fs.create(path), nullptr);
    EXPECT_EQ(fs.open_update(path), nullptr);
    EXPECT_EQ(dir.get("areas.fdd"), "table");
    EXPECT_EQ(in_other_process([&] {
                PosixFileSystem other;
                return other.open_exclusive(path) == nullptr && other.in_use(path) ? 0 : 1;
              }),
              0);
    EXPECT_NE(fs.open_read(path), nullptr);  // exclusive use stops only those who ask for it
  }
  EXPECT_FALSE(fs.in_use(path));
  EXPECT_EQ(in_other_process([&] {
              PosixFileSystem other;
              return other.open_exclusive(path) != nullptr ? 0 : 1;
            }),
            0);
}

}  // namespace

#include "platform/windows/windows_file_system.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/temp_dir.h"

namespace {

using platform::WindowsFileSystem;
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

TEST(WindowsFileSystem, PathsIgnoreCaseAndTakeEitherSeparator) {
  TempDir dir;
  dir.put("FMail/fmail.cfg", "cfg");
  WindowsFileSystem fs;
  for (const std::string& path :
       {dir / "FMAIL\\FMAIL.CFG", dir / "fmail/FMAIL.CFG", dir / "FMail\\fmail.cfg"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(fs.exists(path));
    EXPECT_EQ(fs.file_size(path), 3u);
    auto file = fs.open_read(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_all(*file), "cfg");
  }
  EXPECT_FALSE(fs.exists(dir / "FMAIL"));  // a directory is no file
  EXPECT_EQ(fs.file_size(dir / "FMAIL"), std::nullopt);
  EXPECT_EQ(fs.open_read(dir / "FMAIL"), nullptr);
  EXPECT_FALSE(fs.exists(dir / "FMAIL\\FMAIL.AR"));
}

TEST(WindowsFileSystem, CreateEmptiesAFileAndUpdateKeepsItsContents) {
  TempDir dir;
  dir.put("LOG", "old lines");
  WindowsFileSystem fs;
  {
    auto update = fs.open_update(dir / "log");
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(update->seek_end());
    EXPECT_EQ(update->write(bytes(" more")), 5u);
  }
  EXPECT_EQ(dir.get("LOG"), "old lines more");
  {
    auto created = fs.create(dir / "LOG");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->size(), 0u);
    EXPECT_EQ(created->write(bytes("abcdef")), 6u);
    ASSERT_TRUE(created->seek(2));
    ASSERT_TRUE(created->truncate(4));
    EXPECT_EQ(created->write(bytes("X")), 1u);  // the position stays where it was
  }
  EXPECT_EQ(dir.get("LOG"), "abXd");
  EXPECT_TRUE(fs.remove(dir / "log"));
  EXPECT_FALSE(fs.remove(dir / "log"));
}

TEST(WindowsFileSystem, AnExclusiveHoldRefusesEveryOtherOpenUntilDropped) {
  TempDir dir;
  dir.put("AREAS.FDD", "table");
  WindowsFileSystem fs;
  const std::string path = dir / "areas.fdd";
  EXPECT_FALSE(fs.in_use(path));
  auto held = fs.open_exclusive(path);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(fs.in_use(path));
  EXPECT_EQ(fs.open_exclusive(path), nullptr);
  EXPECT_EQ(fs.open_update(path), nullptr);
  EXPECT_EQ(fs.create(path), nullptr);
  EXPECT_EQ(fs.open_read(path), nullptr);  // unlike an advisory lock, reading is refused too
  EXPECT_FALSE(fs.in_use(dir / "MISSING"));
  held.reset();
  EXPECT_FALSE(fs.in_use(path));
  EXPECT_EQ(dir.get("AREAS.FDD"), "table");  // not emptied by the refused create
  EXPECT_NE(fs.open_exclusive(path), nullptr);
}

TEST(WindowsFileSystem, ACommittedReplacementTakesTheTargetsPlace) {
  TempDir dir;
  dir.put("MAREAS.DAT", "old records");
  WindowsFileSystem fs;
  auto replacement = fs.create_replacement(dir / "mareas.dat");
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(replacement->write(bytes("new")), 3u);
  EXPECT_EQ(dir.get("MAREAS.DAT"), "old records");  // untouched until committed
  ASSERT_TRUE(replacement->commit());
  EXPECT_FALSE(replacement->commit());
  EXPECT_EQ(replacement->write(bytes("!")), 1u);  // still open, now under the target's name
  replacement.reset();
  EXPECT_EQ(dir.get("MAREAS.DAT"), "new!");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"MAREAS.DAT"}));
}

TEST(WindowsFileSystem, AnUncommittedReplacementLeavesNoTrace) {
  TempDir dir;
  dir.put("MAREAS.DAT", "old");
  WindowsFileSystem fs;
  {
    auto replacement = fs.create_replacement(dir / "MAREAS.DAT");
    ASSERT_NE(replacement, nullptr);
    replacement->write(bytes("half written"));
  }
  {
    auto missing = fs.create_replacement(dir / "NEW.DAT");
    ASSERT_NE(missing, nullptr);
  }
  EXPECT_EQ(dir.get("MAREAS.DAT"), "old");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"MAREAS.DAT"}));
  EXPECT_EQ(fs.create_replacement(dir / "NO\\SUCH\\DIR\\MAREAS.DAT"), nullptr);
}

TEST(WindowsFileSystem, AMissingTargetIsCreatedUnderTheGivenName) {
  TempDir dir;
  WindowsFileSystem fs;
  auto replacement = fs.create_replacement(dir / "AREAS.FDI");
  ASSERT_NE(replacement, nullptr);
  replacement->write(bytes("index"));
  ASSERT_TRUE(replacement->commit());
  replacement.reset();
  EXPECT_EQ(dir.names(), (std::set<std::string>{"AREAS.FDI"}));
  EXPECT_EQ(dir.get("AREAS.FDI"), "index");
}

// The database's way: the old table stays held while its replacement moves in, the replacement
// is held from then on, and is itself replaced by the next write-back.
TEST(WindowsFileSystem, AHolderReplacesTheFileItHoldsAndKeepsHoldingIt) {
  TempDir dir;
  dir.put("AREAS.FDD", "first");
  WindowsFileSystem fs;
  const std::string path = dir / "AREAS.FDD";
  auto old_hold = fs.open_exclusive(path);
  ASSERT_NE(old_hold, nullptr);
  auto second = fs.create_replacement(path);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->lock());
  second->write(bytes("second"));
  ASSERT_TRUE(second->commit());
  old_hold.reset();
  EXPECT_TRUE(fs.in_use(path));
  EXPECT_EQ(fs.open_update(path), nullptr);
  auto third = fs.create_replacement(path);
  ASSERT_NE(third, nullptr);
  third->write(bytes("third"));
  ASSERT_TRUE(third->commit());
  second.reset();
  EXPECT_TRUE(fs.in_use(path));
  third.reset();
  EXPECT_FALSE(fs.in_use(path));
  EXPECT_EQ(dir.get("AREAS.FDD"), "third");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"AREAS.FDD"}));
}

TEST(WindowsFileSystem, CodePageBytesInPathsNameTheirCharacters) {
  TempDir dir;
  WindowsFileSystem fs;
  const std::string name = "M\x84RZ.LOG";  // MÄRZ in code page 437 ("\x84" is ä)
  {
    auto file = fs.create(dir / name);
    ASSERT_NE(file, nullptr);
  }
  EXPECT_TRUE(fs.exists(dir / "m\x8Erz.log"));  // Ä, the same name ignoring case
  EXPECT_EQ(WindowsFileSystem::host_path("A/B\\\x84"), L"A\\B\\\u00E4");
}

}  // namespace

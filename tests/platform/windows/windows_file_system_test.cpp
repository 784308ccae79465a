#include "platform/windows/windows_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/file_contents.h"
#include "platform/temp_dir.h"

namespace {

using platform::WindowsFileSystem;
using testing_support::bytes;
using testing_support::read_all;
using testing_support::TempDir;

TEST(WindowsFileSystem, PathsIgnoreCaseAndTakeEitherSeparator) {
  TempDir dir;
  dir.put("FMail/fmail.cfg", "cfg");
  WindowsFileSystem fs;
  for (const std::string& path :
       {dir / "FMAIL\\FMAIL.CFG", dir / "fmail/FMAIL.CFG", dir / "FMail\\fmail.cfg"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(fs.exists(path).yes());
    EXPECT_EQ(*fs.file_size(path), 3u);
    auto file = fs.open_read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(read_all(**file), "cfg");
  }
  EXPECT_TRUE(fs.exists(dir / "FMAIL").no());  // a directory is no file
  EXPECT_FALSE(fs.file_size(dir / "FMAIL"));
  EXPECT_FALSE(fs.open_read(dir / "FMAIL"));
  EXPECT_TRUE(fs.exists(dir / "FMAIL\\FMAIL.AR").no());
  EXPECT_TRUE(fs.file_size(dir / "FMAIL\\FMAIL.AR").error().not_found());
  EXPECT_TRUE(fs.open_read(dir / "NO\\FMAIL.AR").error().not_found());
}

TEST(WindowsFileSystem, APathInUtf8NamesLettersThatCodePage437Lacks) {
  TempDir dir;
  const std::filesystem::path top(dir.path());
  std::filesystem::create_directory(top / L"\u0141\u00F3d\u017A");  // Łódź
  std::filesystem::create_directory(top / L"Z\u00FCrich");
  std::ofstream(top / L"\u0141\u00F3d\u017A" / L"FMAIL.CFG", std::ios::binary) << "cfg";
  std::ofstream(top / L"Z\u00FCrich" / L"FMAIL.CFG", std::ios::binary) << "zurich";
  WindowsFileSystem fs;
  const std::string lodz = dir / "\xC5\x81\xC3\xB3\x64\xC5\xBA";
  for (const std::string& path : {lodz + "\\FMAIL.CFG", lodz + "/fmail.cfg"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(fs.exists(path).yes());
    EXPECT_EQ(*fs.file_size(path), 3u);
    auto file = fs.open_read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(read_all(**file), "cfg");
  }
  // A letter that code page 437 has names the same directory in either spelling.
  for (const std::string& path : {dir / "Z\x81rich\\FMAIL.CFG", dir / "Z\xC3\xBCrich\\FMAIL.CFG"}) {
    SCOPED_TRACE(path);
    auto file = fs.open_read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(read_all(**file), "zurich");
  }

  auto replacement = std::move(*fs.create_replacement(lodz + "\\MAREAS.DAT"));
  ASSERT_NE(replacement, nullptr);
  EXPECT_TRUE(replacement->write(bytes("records")));
  ASSERT_TRUE(replacement->commit());
  replacement.reset();
  std::ifstream written(top / L"\u0141\u00F3d\u017A" / L"MAREAS.DAT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "records");
  auto log = fs.open_append(lodz + "\\" + "\xC5\x81\xC3\xB3\x64\xC5\xBA.log");
  ASSERT_TRUE(log);
  EXPECT_TRUE((*log)->write(bytes("line")));
  log->reset();
  EXPECT_TRUE(std::filesystem::exists(top / L"\u0141\u00F3d\u017A" / L"\u0141\u00F3d\u017A.log"));
}

TEST(WindowsFileSystem, UpdateKeepsTheContentsAndAppendingNeverEmptiesAFile) {
  TempDir dir;
  dir.put("LOG", "old lines");
  WindowsFileSystem fs;
  {
    auto update = fs.open_update(dir / "log");
    ASSERT_TRUE(update);
    EXPECT_TRUE((*update)->write(bytes("OLD")));
  }
  EXPECT_EQ(dir.get("LOG"), "OLD lines");
  auto first = fs.open_append(dir / "LOG");
  auto second = fs.open_append(dir / "log");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE((*first)->write(bytes("<1>")));
  EXPECT_TRUE((*second)->write(bytes("<2>")));
  EXPECT_TRUE((*first)->write(bytes("<3>")));
  EXPECT_EQ(*(*first)->size(), 18u);
  EXPECT_EQ(dir.get("LOG"), "OLD lines<1><2><3>");
}

TEST(WindowsFileSystem, AnExclusiveHoldRefusesEveryOtherOpenUntilDropped) {
  TempDir dir;
  dir.put("AREAS.FDD", "table");
  WindowsFileSystem fs;
  const std::string path = dir / "areas.fdd";
  auto held = std::move(*fs.open_exclusive(path));
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(fs.open_exclusive(path).error().in_use());
  EXPECT_TRUE(fs.open_update(path).error().in_use());
  EXPECT_TRUE(fs.open_append(path).error().in_use());
  // Unlike an advisory lock, reading is refused too.
  EXPECT_TRUE(fs.open_read(path).error().in_use());
  EXPECT_TRUE(fs.open_exclusive(dir / "MISSING").error().not_found());
  held.reset();
  EXPECT_EQ(dir.get("AREAS.FDD"), "table");
  EXPECT_TRUE(fs.open_exclusive(path));
}

TEST(WindowsFileSystem, ACommittedReplacementTakesTheTargetsPlace) {
  TempDir dir;
  dir.put("MAREAS.DAT", "old records");
  WindowsFileSystem fs;
  auto replacement = std::move(*fs.create_replacement(dir / "mareas.dat"));
  ASSERT_NE(replacement, nullptr);
  EXPECT_TRUE(replacement->write(bytes("new")));
  EXPECT_EQ(dir.get("MAREAS.DAT"), "old records");  // untouched until committed
  const auto committed = replacement->commit();
  ASSERT_TRUE(committed);
  EXPECT_EQ(*committed, platform::Ownership::kKept);
  EXPECT_FALSE(replacement->commit());
  EXPECT_TRUE(replacement->write(bytes("!")));  // still open, now under the target's name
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
    ASSERT_TRUE(replacement);
    EXPECT_TRUE((*replacement)->write(bytes("half written")));
  }
  {
    auto missing = fs.create_replacement(dir / "NEW.DAT");
    ASSERT_TRUE(missing);
  }
  EXPECT_EQ(dir.get("MAREAS.DAT"), "old");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"MAREAS.DAT"}));
  EXPECT_TRUE(fs.create_replacement(dir / "NO\\SUCH\\DIR\\MAREAS.DAT").error().not_found());
}

TEST(WindowsFileSystem, AMissingTargetIsCreatedUnderTheGivenName) {
  TempDir dir;
  WindowsFileSystem fs;
  auto replacement = std::move(*fs.create_replacement(dir / "AREAS.FDI"));
  ASSERT_NE(replacement, nullptr);
  EXPECT_TRUE(replacement->write(bytes("index")));
  ASSERT_TRUE(replacement->commit(platform::Naming::kNew));
  replacement.reset();
  EXPECT_EQ(dir.names(), (std::set<std::string>{"AREAS.FDI"}));
  EXPECT_EQ(dir.get("AREAS.FDI"), "index");
}

// Two runs creating the same file at once: the later one must not replace the earlier one's.
TEST(WindowsFileSystem, ANewFileNeverTakesAnExistingName) {
  TempDir dir;
  WindowsFileSystem fs;
  auto late = std::move(*fs.create_replacement(dir / "AREAS.FDD"));
  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(late->write(bytes("late")));
  dir.put("AREAS.FDD", "early");
  const auto committed = late->commit(platform::Naming::kNew);
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().kind, platform::FsError::Kind::kExists);
  late.reset();
  EXPECT_EQ(dir.get("AREAS.FDD"), "early");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"AREAS.FDD"}));
}

// The database's way: the old table stays held while its replacement moves in, the replacement
// is held from then on, and is itself replaced by the next write-back.
TEST(WindowsFileSystem, AHolderReplacesTheFileItHoldsAndKeepsHoldingIt) {
  TempDir dir;
  dir.put("AREAS.FDD", "first");
  WindowsFileSystem fs;
  const std::string path = dir / "AREAS.FDD";
  auto old_hold = std::move(*fs.open_exclusive(path));
  ASSERT_NE(old_hold, nullptr);
  auto second = std::move(*fs.create_replacement(path));
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->lock());
  EXPECT_TRUE(second->write(bytes("second")));
  ASSERT_TRUE(second->commit());
  old_hold.reset();
  EXPECT_TRUE(fs.open_update(path).error().in_use());
  auto third = std::move(*fs.create_replacement(path));
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(third->write(bytes("third")));
  ASSERT_TRUE(third->commit());
  second.reset();
  EXPECT_TRUE(fs.open_update(path).error().in_use());
  third.reset();
  EXPECT_TRUE(fs.open_update(path));
  EXPECT_EQ(dir.get("AREAS.FDD"), "third");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"AREAS.FDD"}));
}

TEST(WindowsFileSystem, CodePageBytesInPathsNameTheirCharacters) {
  TempDir dir;
  WindowsFileSystem fs;
  const std::string name = "M\x84RZ.LOG";  // MÄRZ in code page 437 ("\x84" is ä)
  {
    auto file = fs.open_append(dir / name);
    ASSERT_TRUE(file);
  }
  EXPECT_TRUE(fs.exists(dir / "m\x8Erz.log").yes());  // Ä, the same name ignoring case
  EXPECT_EQ(WindowsFileSystem::host_path("A/B\\\x84"), L"A\\B\\\u00E4");
}

}  // namespace

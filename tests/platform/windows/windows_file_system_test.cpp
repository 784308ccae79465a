#include "platform/windows/windows_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/file_system_contract.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

using platform::WindowsFileSystem;
using support::bytes;
using support::read_all;
using support::TempDir;

// The host's files in a temporary directory.
class WindowsSubject : public contract::InTempDir {
 public:
  // Names ignore case in the system itself; an exclusive hold is a share mode; a replacement is a
  // hidden file marked for deletion until committed, so that a kill leaves nothing.
  static constexpr contract::Traits kTraits{.names_ignore_case = true,
                                            .hold_refuses_every_open = true,
                                            .in_progress = contract::InProgress::kTemporary};

  platform::FileSystem& fs() { return fs_; }
  // A device name is the device in every directory.
  std::vector<std::string> make_special_files() { return {"NUL"}; }
  bool is_special(const std::string& relative) const { return relative == "NUL"; }
  // Names are found by the system, which lists nothing for the tool.
  bool make_unlistable(const std::string&) { return false; }

 private:
  WindowsFileSystem fs_;
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Windows, FileSystemContract, WindowsSubject);
}  // namespace contract

namespace {

// A replacement is created held (no sharing but rename and delete), without asking.
TEST(WindowsFileSystem, AReplacementIsHeldWithoutBeingLocked) {
  TempDir dir;
  dir.put("AREAS.FDD", "first");
  WindowsFileSystem fs;
  const std::string path = dir / "AREAS.FDD";
  auto replacement = std::move(*fs.create_replacement(path));
  ASSERT_NE(replacement, nullptr);
  EXPECT_TRUE(replacement->write(bytes("second")));
  ASSERT_TRUE(replacement->commit());
  EXPECT_TRUE(fs.open_update(path).error().in_use());
  replacement.reset();
  EXPECT_TRUE(fs.open_update(path));
  EXPECT_EQ(dir.get("AREAS.FDD"), "second");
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

  // Only a component that is UTF-8 with a multi-byte character is taken as UTF-8.
  EXPECT_EQ(WindowsFileSystem::host_path("\xC5\x81/x"), L"\u0141\\x");
  EXPECT_EQ(WindowsFileSystem::host_path("\xC3\xBC\xFF"), L"\u251C\u255D\u00A0");
  EXPECT_EQ(WindowsFileSystem::host_path("C:\\Z\x81rich/\xC5\x81\\"), L"C:\\Z\u00FCrich\\\u0141\\");
  EXPECT_EQ(WindowsFileSystem::host_path(""), L"");
}

}  // namespace

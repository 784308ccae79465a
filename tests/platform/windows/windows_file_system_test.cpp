#include "platform/windows/windows_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/file_contents.h"
#include "platform/file_system_contract.h"
#include "platform/temp_dir.h"

namespace {

using platform::WindowsFileSystem;
using testing_support::bytes;
using testing_support::TempDir;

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

}  // namespace

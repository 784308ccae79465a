// What a replacement keeps of the file it replaces on Windows: its attributes, its security
// descriptor and the fact that it had other names, as the POSIX host keeps mode, owner and group.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/windows/win32.h"
#include "platform/windows/windows_file_system.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"
// clang-format off
#include <aclapi.h>
#include <sddl.h>
// clang-format on

namespace {

using platform::WindowsFileSystem;
using support::bytes;
using support::TempDir;

std::wstring wide(const std::string& path) { return WindowsFileSystem::host_path(path); }

DWORD attributes_of(const std::string& path) { return GetFileAttributesW(wide(path).c_str()); }

// The DACL of the file as SDDL text, "" when it cannot be read.
std::wstring dacl_of(const std::string& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(wide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
    return L"";
  LPWSTR text = nullptr;
  std::wstring out;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
          sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    out = text;
    LocalFree(text);
  }
  LocalFree(sd);
  return out;
}

bool set_dacl(const std::string& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr))
    return false;
  const bool set = SetFileSecurityW(wide(path).c_str(), DACL_SECURITY_INFORMATION, sd) != 0;
  LocalFree(sd);
  return set;
}

platform::Result<platform::Committed> replace(WindowsFileSystem& fs, const std::string& path,
                                              const std::string& contents) {
  auto made = fs.create_replacement(path);
  if (!made) return made.error();
  if (auto written = (*made)->write(bytes(contents)); !written) return written.error();
  return (*made)->commit();
}

TEST(WindowsReplacement, TheReplacedFilesAttributesAreKept) {
  TempDir dir;
  dir.put("MAREAS.DAT", "old");
  const std::string path = dir / "MAREAS.DAT";
  ASSERT_TRUE(
      SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  WindowsFileSystem fs;
  const auto committed = replace(fs, dir / "mareas.dat", "new");
  ASSERT_TRUE(committed) << committed.error().os_code;
  EXPECT_NE(committed->ownership, platform::Ownership::kLost);
  EXPECT_EQ(committed->old_names, 1u);
  EXPECT_EQ(dir.get("MAREAS.DAT"), "new");
  EXPECT_EQ(attributes_of(path) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
            DWORD{FILE_ATTRIBUTE_HIDDEN});
}

TEST(WindowsReplacement, TheReplacedFilesDaclIsKept) {
  TempDir dir;
  dir.put("MAREAS.DAT", "old");
  const std::string path = dir / "MAREAS.DAT";
  // Everyone may read it, only the administrators write it: not what the directory would give.
  ASSERT_TRUE(set_dacl(path, L"D:P(A;;FR;;;WD)(A;;FA;;;BA)(A;;FA;;;SY)(A;;FA;;;OW)"));
  const std::wstring dacl = dacl_of(path);
  if (dacl.rfind(L"D:P", 0) != 0)
    GTEST_SKIP() << "this file system keeps no DACL of a file's own (wine without them)";
  WindowsFileSystem fs;
  const auto committed = replace(fs, path, "new");
  ASSERT_TRUE(committed) << committed.error().os_code;
  EXPECT_NE(committed->ownership, platform::Ownership::kLost);
  EXPECT_EQ(dir.get("MAREAS.DAT"), "new");
  EXPECT_EQ(dacl_of(path), dacl);
}

// As on Linux for a file of mode 0444: the read-only mark is the sysop's, and an administrator
// honours it as everyone else. Reading is not refused.
TEST(WindowsReplacement, AReadOnlyFileIsNeitherWrittenNorReplaced) {
  TempDir dir;
  dir.put("MAREAS.DAT", "old");
  const std::string path = dir / "MAREAS.DAT";
  ASSERT_TRUE(SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
  WindowsFileSystem fs;
  const auto check = [](const platform::FsError& error) {
    EXPECT_EQ(error.os_code, 0);
    EXPECT_STREQ(error.reason, platform::kReadOnly);
  };
  const auto update = fs.open_update(dir / "mareas.dat");
  ASSERT_FALSE(update);
  check(update.error());
  const auto held = fs.open_exclusive(path);
  ASSERT_FALSE(held);
  check(held.error());
  const auto replaced = replace(fs, path, "new");
  ASSERT_FALSE(replaced);
  check(replaced.error());
  EXPECT_EQ(dir.get("MAREAS.DAT"), "old");
  EXPECT_EQ(dir.names(), std::set<std::string>{"MAREAS.DAT"});
  EXPECT_TRUE(fs.open_read(path));
  SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);  // for the clean-up
}

// A BBS that has MAREAS.DAT open without letting it be deleted stops the replacement; the
// failure says that another program holds the file, not only that access was denied.
TEST(WindowsReplacement, AFileAnotherProgramHoldsOpenIsInUse) {
  TempDir dir;
  dir.put("MAREAS.DAT", "old");
  const std::string path = dir / "MAREAS.DAT";
  const HANDLE bbs = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(bbs, INVALID_HANDLE_VALUE);
  WindowsFileSystem fs;
  const auto replaced = replace(fs, path, "new");
  CloseHandle(bbs);
  ASSERT_FALSE(replaced);
  EXPECT_TRUE(replaced.error().in_use()) << replaced.error().os_code;
  EXPECT_EQ(dir.get("MAREAS.DAT"), "old");
  EXPECT_EQ(dir.names(), std::set<std::string>{"MAREAS.DAT"});
  EXPECT_TRUE(replace(fs, path, "new")) << "once the BBS lets go";
}

TEST(WindowsReplacement, ACommitSaysHowManyNamesTheReplacedFileHad) {
  TempDir dir;
  dir.put("MAREAS.DAT", "old");
  if (!CreateHardLinkW(wide(dir / "MAREAS.BAK").c_str(), wide(dir / "MAREAS.DAT").c_str(), nullptr))
    GTEST_SKIP() << "no hard links on this file system";
  WindowsFileSystem fs;
  const auto committed = replace(fs, dir / "MAREAS.DAT", "new");
  ASSERT_TRUE(committed);
  EXPECT_EQ(committed->old_names, 2u);
  EXPECT_EQ(dir.get("MAREAS.DAT"), "new");
  EXPECT_EQ(dir.get("MAREAS.BAK"), "old");
}

}  // namespace

// What tells one file, or one version of a file, from another on Windows.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/windows/win32.h"
#include "platform/windows/windows_file_system.h"
#include "support/temp_dir.h"

namespace {

using platform::WindowsFileSystem;
using support::TempDir;

// The last-write time in units of 100 ns since 1601.
void set_written(const std::string& path, std::uint64_t units) {
  // Opens an existing file for its attributes alone, which is all SetFileTime needs, and shares
  // everything so that other open handles do not get in the way.
  const HANDLE h = CreateFileW(WindowsFileSystem::host_path(path).c_str(), FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // FILETIME takes the low 32 bits first, then the high ones.
  FILETIME time{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
  CloseHandle(h);
}

TEST(WindowsFileIdentity, ChangesWithTheFileItsSizeAndItsTime) {
  constexpr std::uint64_t kSometime = 133'000'000'000'000'000;  // in 2022
  TempDir dir;
  dir.put("FMAIL.AR", "areas");
  // Spelled in lower case on purpose: the file was made as FMAIL.AR, and Windows finds it in
  // either case.
  const std::string path = dir / "fmail.ar";
  WindowsFileSystem fs;
  set_written(path, kSometime);
  const auto first = fs.identity(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size, 5u);
  EXPECT_EQ(*fs.identity(path), *first);

  // One unit is the smallest step a FILETIME can hold, so an identity that rounded the time would
  // miss this change.
  set_written(path, kSometime + 1);
  EXPECT_NE(*fs.identity(path), *first) << "100 ns later";
  set_written(path, kSometime);
  EXPECT_EQ(fs.identity(path)->modified, first->modified);

  // The new file gets the same five bytes and the same time, so that only the file's own identity
  // can tell it from the first once it has taken over the name.
  dir.put("NEW.AR", "areas");
  set_written(dir / "NEW.AR", kSometime);
  ASSERT_TRUE(MoveFileExW(WindowsFileSystem::host_path(dir / "NEW.AR").c_str(),
                          WindowsFileSystem::host_path(path).c_str(), MOVEFILE_REPLACE_EXISTING));
  const auto renamed = fs.identity(path);
  ASSERT_TRUE(renamed);
  EXPECT_NE(renamed->file, first->file) << "another file under the same name";
  EXPECT_EQ(renamed->modified, first->modified);

  std::filesystem::remove(dir / "FMAIL.AR");
  EXPECT_TRUE(fs.identity(path).error().not_found());
}

}  // namespace

// The programs' own text on Windows: characters for a console whatever its code page, UTF-8 with
// CR LF for a file or pipe.
#include "platform/windows/standard_output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/windows/win32.h"
#include "platform/windows/windows_file_system.h"
#include "support/temp_dir.h"

namespace {

using support::TempDir;

// A console screen buffer of this process's console, made for the test: wine gives a process
// started without one a console of its own where it can.
class ScratchConsole {
 public:
  ScratchConsole() {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE),
                 err = GetStdHandle(STD_ERROR_HANDLE);
    allocated_ = AllocConsole() != 0;
    // A new console takes over the standard handles; the test's output stays where it went.
    SetStdHandle(STD_INPUT_HANDLE, in);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    screen_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  }
  ~ScratchConsole() {
    if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
    if (allocated_) FreeConsole();
  }
  ScratchConsole(const ScratchConsole&) = delete;
  ScratchConsole& operator=(const ScratchConsole&) = delete;

  HANDLE screen() const { return screen_; }

  // The characters of the screen's first row.
  std::wstring first_row(DWORD length) const {
    std::wstring cells(length, L' ');
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(screen_, cells.data(), length, COORD{0, 0}, &read)) return L"";
    cells.resize(read);
    return cells;
  }

 private:
  bool allocated_ = false;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
};

TEST(WindowsStandardOutput, AConsoleInCodePage437GetsTheCharacters) {
  ScratchConsole console;
  if (console.screen() == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console to be had here";
  const UINT code_page = GetConsoleOutputCP();
  SetConsoleOutputCP(437);
  EXPECT_TRUE(platform::is_console(console.screen()));
  EXPECT_TRUE(
      platform::write_text(console.screen(), "Z\xC3\xBCrich \xC5\x81\xC3\xB3\x64\xC5\xBA\n"));
  EXPECT_EQ(console.first_row(11), L"Z\u00FCrich \u0141\u00F3d\u017A");
  SetConsoleOutputCP(code_page);
}

TEST(WindowsStandardOutput, AFileOrPipeGetsUtf8WithCrLf) {
  const std::string text = "Z\xC3\xBCrich\n2 records\r\n";
  const std::string want = "Z\xC3\xBCrich\r\n2 records\r\n";

  TempDir dir;
  const HANDLE file =
      CreateFileW(platform::WindowsFileSystem::host_path(dir / "out.txt").c_str(), GENERIC_WRITE, 0,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(platform::is_console(file));
  EXPECT_TRUE(platform::write_text(file, text));
  CloseHandle(file);
  EXPECT_EQ(dir.get("out.txt"), want);

  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 4096));
  EXPECT_FALSE(platform::is_console(write_end));
  EXPECT_TRUE(platform::write_text(write_end, text));
  CloseHandle(write_end);
  std::string got(64, '\0');
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(read_end, got.data(), static_cast<DWORD>(got.size()), &n, nullptr));
  got.resize(n);
  CloseHandle(read_end);
  EXPECT_EQ(got, want);
}

}  // namespace

#include "platform/windows/console_api.h"

#include <algorithm>

#include "platform/windows/console_guard.h"
#include "platform/windows/standard_output.h"
#include "platform/windows/wide.h"
#include "platform/windows/win32.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace platform {
namespace {

// The system calls this on a thread of its own. FALSE passes the event to the next handler, by
// default the one that ends the process.
BOOL WINAPI on_console_event(DWORD type) {
  const ConsoleEvent event = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT
                                 ? ConsoleEvent::kBreak
                                 : ConsoleEvent::kClose;
  return ConsoleGuard::on_event(event) ? TRUE : FALSE;
}

}  // namespace

std::uint32_t raw_input_mode(std::uint32_t saved) {
  // Bits not named here survive: a saved 0x1F7 becomes 0x1A0.
  std::uint32_t mode = saved & ~static_cast<std::uint32_t>(
                                   ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                   ENABLE_MOUSE_INPUT | ENABLE_QUICK_EDIT_MODE);
  // Quick-edit is only switched off together with the extended flags.
  return mode | ENABLE_EXTENDED_FLAGS;
}

std::uint32_t vt_output_mode(std::uint32_t saved) {
  return saved | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
}

bool stdout_is_console() { return is_console(GetStdHandle(STD_OUTPUT_HANDLE)); }

WinConsoleApi::WinConsoleApi(bool keyboard) {
  output_ = GetStdHandle(STD_OUTPUT_HANDLE);
  if (keyboard) {
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    // CreateFileW reports failure as INVALID_HANDLE_VALUE; with null instead, the other methods
    // can test input_ alone.
    input_ = in == INVALID_HANDLE_VALUE ? nullptr : in;
  }
}

WinConsoleApi::~WinConsoleApi() {
  // Only the handle opened here is closed; output_ comes from GetStdHandle and belongs to the
  // process.
  if (input_) CloseHandle(input_);
}

bool WinConsoleApi::input_mode(std::uint32_t& mode) {
  DWORD m = 0;
  if (!input_ || !GetConsoleMode(input_, &m)) return false;
  mode = m;
  return true;
}

bool WinConsoleApi::set_input_mode(std::uint32_t mode) {
  return input_ && SetConsoleMode(input_, mode) != 0;
}

bool WinConsoleApi::output_mode(std::uint32_t& mode) {
  DWORD m = 0;
  if (!GetConsoleMode(output_, &m)) return false;
  mode = m;
  return true;
}

bool WinConsoleApi::set_output_mode(std::uint32_t mode) {
  return SetConsoleMode(output_, mode) != 0;
}

bool WinConsoleApi::cursor(CursorShape& shape) {
  CONSOLE_CURSOR_INFO info{};
  if (!GetConsoleCursorInfo(output_, &info)) return false;
  shape = {info.dwSize, info.bVisible != 0};
  return true;
}

bool WinConsoleApi::set_cursor(const CursorShape& shape) {
  CONSOLE_CURSOR_INFO info{};
  info.dwSize = shape.size;
  info.bVisible = shape.visible ? TRUE : FALSE;
  return SetConsoleCursorInfo(output_, &info) != 0;
}

bool WinConsoleApi::write(std::string_view text) { return write_console(output_, text); }

bool WinConsoleApi::catch_events(bool on) {
  return SetConsoleCtrlHandler(on_console_event, on ? TRUE : FALSE) != 0;
}

}  // namespace platform

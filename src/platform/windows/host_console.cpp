#include "platform/windows/host_console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/cp437.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/standard_output.h"
#include "platform/windows/win32.h"

namespace platform {
namespace {

constexpr auto kPaintInterval = std::chrono::milliseconds(33);

struct Size {
  int rows;
  int columns;
};

// The visible window of the console, not its scroll-back buffer.
Size window_size(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output, &info)) return {25, 80};
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (rows <= 0 || columns <= 0) return {25, 80};
  return {rows, columns};
}

}  // namespace

ConsoleTerminal::ConsoleTerminal(WinConsoleApi& api, bool color)
    : api_(api), color_(color), painter_(color) {
  const Size size = window_size(api_.output());
  rows_ = size.columns == 80 && size.rows >= 25 ? size.rows : 25;
}

void ConsoleTerminal::show(const screen::VirtualScreen& screen, bool now) {
  if (broken_) return;
  const auto time = std::chrono::steady_clock::now();
  if (!now && painted_ && time - last_paint_ < kPaintInterval) return;
  const Size size = window_size(api_.output());
  out_.clear();
  painter_.paint(screen, size.rows, size.columns, out_);
  painted_ = true;
  last_paint_ = time;
  if (!out_.empty() && !api_.write(out_)) broken_ = true;
}

void ConsoleTerminal::write_outcome(const std::vector<std::string>& lines) {
  if (broken_ || !painted_) return;
  // A window made too small for the screen shows pieces of it, cut and wrapped: the lines go
  // on an empty window instead.
  const Size size = window_size(api_.output());
  std::string out =
      size.columns < 80 || size.rows < 24 ? "\x1b[0m\x1b[?25h\x1b[H\x1b[2J" : "\x1b[0m\r";
  for (const std::string& line : lines) {
    out += base::cp437_to_utf8(line);
    out += "\r\n";
  }
  if (!api_.write(out)) broken_ = true;
}

PlainTerminal::PlainTerminal(std::function<bool()> break_requested)
    : break_requested_(std::move(break_requested)), output_([](std::string_view bytes) {
        return write_text(GetStdHandle(STD_OUTPUT_HANDLE), bytes);
      }) {}

void PlainTerminal::write_line(std::string_view text) {
  std::string line = base::cp437_to_utf8(text);
  line += '\n';
  output_.add(line);
  // The run is ending: nothing may stay gathered should the process be ended next.
  if (break_requested_()) output_.flush();
}

void PlainTerminal::write_error_line(std::string_view text) {
  output_.flush();
  write_text(GetStdHandle(STD_ERROR_HANDLE), base::cp437_to_utf8(text) + '\n');
}

void ConsoleKeyboard::read_available() {
  if (!input_) return;
  while (keys_.size() < kMaxKeys) {
    DWORD pending = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &pending) || pending == 0) return;
    INPUT_RECORD records[16];
    DWORD count = 0;
    if (!ReadConsoleInputW(input_, records, std::min<DWORD>(pending, 16), &count) || count == 0)
      return;
    for (DWORD i = 0; i < count; ++i) {
      if (records[i].EventType != KEY_EVENT) continue;  // mouse, focus, window size
      const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
      const auto key =
          console_key({k.bKeyDown != 0, k.wVirtualKeyCode,
                       static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState});
      if (!key) continue;
      for (WORD r = 0; r < std::max<WORD>(k.wRepeatCount, 1) && keys_.size() < kMaxKeys; ++r)
        keys_.push_back(*key);
    }
  }
}

void ConsoleKeyboard::discard() {
  read_available();
  keys_.clear();
  if (input_) FlushConsoleInputBuffer(input_);
}

bool ConsoleKeyboard::wait_for_input(int timeout_ms) {
  HANDLE handles[2] = {guard_.wake_event(), input_};
  const DWORD count = input_ ? 2 : 1;
  // The input is signalled by any event (mouse, focus too); peek sorts them out.
  return WaitForMultipleObjects(count, handles, FALSE, static_cast<DWORD>(timeout_ms)) !=
         WAIT_FAILED;
}

namespace {

bool dumb_terminal() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

}  // namespace

HostConsole::HostConsole()
    : api_(stdout_is_console()), guard_(api_, stdout_is_console(), stdout_is_console()) {
  if (guard_.vt()) {
    terminal_ = std::make_unique<ConsoleTerminal>(api_, !dumb_terminal());
    // Without raw input a read could wait for a whole line: no keyboard then.
    keyboard_ = std::make_unique<ConsoleKeyboard>(guard_.raw() ? api_.input() : nullptr, guard_);
  } else {
    // Redirected output, or a console without VT processing (before Windows 10).
    terminal_ = std::make_unique<PlainTerminal>([this] { return guard_.break_requested(); });
    keyboard_ = std::make_unique<PlainKeyboard>([this] { return guard_.break_requested(); });
  }
}

HostConsole::~HostConsole() = default;

}  // namespace platform

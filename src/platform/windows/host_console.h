#pragma once
// The console of the host, as the tool's Terminal and Keyboard. Terminal mode when standard
// output is a console that takes VT sequences; plain mode otherwise (batch files with
// redirected output, scheduled tasks, pipes).
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/console/ansi_painter.h"
#include "platform/console/gathered_output.h"
#include "platform/console/queued_keyboard.h"
#include "platform/terminal.h"
#include "platform/windows/console_api.h"
#include "platform/windows/console_guard.h"

namespace platform {

// Terminal mode: the virtual screen painted top-left on the console window, in place.
class ConsoleTerminal : public Terminal {
 public:
  ConsoleTerminal(WinConsoleApi& api, bool color);

  bool plain() const override { return false; }
  bool color_display() const override { return color_; }
  int rows() const override { return rows_; }
  int columns() const override { return 80; }
  void show(const screen::VirtualScreen& screen, bool now) override;
  void write_line(std::string_view) override {}  // lines are shown through the screen
  void write_error_line(std::string_view) override {}
  void write_outcome(const std::vector<std::string>& lines) override;

 private:
  WinConsoleApi& api_;
  bool color_;
  int rows_;
  AnsiPainter painter_;
  std::string out_;
  std::chrono::steady_clock::time_point last_paint_{};
  bool painted_ = false;
  bool broken_ = false;
};

// Plain mode: each shown line on standard output in UTF-8 with CR LF, as Windows programs read
// text (a console without VT processing gets the characters), gathered into blocks; once a
// break is requested, each line goes out at once.
class PlainTerminal : public PlainLines {
 public:
  explicit PlainTerminal(std::function<bool()> break_requested);
  ~PlainTerminal() override { output_.flush(); }
  PlainTerminal(const PlainTerminal&) = delete;
  PlainTerminal& operator=(const PlainTerminal&) = delete;

  void write_line(std::string_view text) override;
  void write_error_line(std::string_view text) override;
  void flush() override { output_.flush(); }

 private:
  std::function<bool()> break_requested_;
  // A reader that went away or an output that failed drops the lines from then on.
  GatheredOutput output_;
};

// Terminal mode: key events from the console input. A break event makes Ctrl-C pending for
// good, as a termination signal does on other hosts.
class ConsoleKeyboard : public QueuedKeyboard {
 public:
  // `input`: the console input HANDLE, null when there is none (then only breaks arrive).
  ConsoleKeyboard(void* input, const ConsoleGuard& guard) : input_(input), guard_(guard) {}

  void discard() override;

 private:
  bool break_requested() const override { return guard_.break_requested(); }
  void read_available() override;
  bool wait_for_input(int timeout_ms) override;

  void* input_;
  const ConsoleGuard& guard_;
};

class HostConsole {
 public:
  HostConsole();
  ~HostConsole();  // the console back exactly as it was found
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  Terminal& terminal() { return *terminal_; }
  Keyboard& keyboard() { return *keyboard_; }

 private:
  // Torn down in reverse: the guard restores the console after the last paint and before the
  // console handles close.
  WinConsoleApi api_;
  ConsoleGuard guard_;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<Keyboard> keyboard_;
};

}  // namespace platform

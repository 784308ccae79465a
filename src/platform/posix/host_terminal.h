#pragma once
// The real standard output as the tool's terminal: a VT/ANSI terminal painted from the virtual
// screen, or plain lines for batch jobs, cron and pipes.
#include <chrono>
#include <csignal>
#include <string>

#include "platform/ansi_painter.h"
#include "platform/terminal.h"

namespace platform {

// Terminal mode. The virtual screen is painted top-left on the terminal, in place (no
// alternate screen, so the banner stays above the prompt after the run).
class TtyTerminal : public Terminal {
 public:
  explicit TtyTerminal(bool color);

  bool plain() const override { return false; }
  bool color_display() const override { return color_; }
  // 80 columns and the terminal's rows when it has 80 columns and at least 25 rows, else 80 by
  // 25 (painted top-left, cut at the terminal's edges).
  int rows() const override { return rows_; }
  int columns() const override { return 80; }
  // At most about 30 paints a second unless `now`; one write per paint.
  void show(const VirtualScreen& screen, bool now) override;
  void write_line(std::string_view) override {}  // lines are shown through the screen

 private:
  bool color_;
  int rows_;
  AnsiPainter painter_;
  std::string out_;
  std::chrono::steady_clock::time_point last_paint_{};
  bool painted_ = false;
  bool broken_ = false;  // the terminal went away (hang-up): painting stops
};

// Plain mode: each shown line on standard output, converted to UTF-8, never an escape sequence.
class PlainTerminal : public Terminal {
 public:
  PlainTerminal();
  ~PlainTerminal() override;
  PlainTerminal(const PlainTerminal&) = delete;
  PlainTerminal& operator=(const PlainTerminal&) = delete;

  bool plain() const override { return true; }
  bool color_display() const override { return false; }
  int rows() const override { return 25; }
  int columns() const override { return 80; }
  void show(const VirtualScreen&, bool) override {}
  void write_line(std::string_view text) override;

 private:
  bool broken_ = false;  // the reader went away or the output failed: lines are dropped
  struct sigaction old_sigpipe_ {};
  bool sigpipe_changed_ = false;
};

// Writes all of `data` to `fd`, retrying after interrupts and short writes; false on failure.
bool write_all(int fd, std::string_view data);

}  // namespace platform

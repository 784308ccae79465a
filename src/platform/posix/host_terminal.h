#pragma once
// The real standard output as the tool's terminal: a VT/ANSI terminal painted from the virtual
// screen (or given lines where it cannot show it), or plain lines for batch jobs, cron and pipes.
#include <chrono>
#include <csignal>
#include <string>

#include "platform/console/ansi_painter.h"
#include "platform/console/gathered_output.h"
#include "platform/console/glyph_set.h"
#include "platform/terminal.h"

namespace platform {

// A terminal on standard output. The virtual screen is painted top-left on it, in place (no
// alternate screen, so the banner stays above the prompt after the run). A terminal that cannot
// show the screen gets the shown messages as lines instead, like plain mode, and keeps its
// keyboard: one that understands no escape sequences (TERM=dumb or no TERM) for the whole run,
// one smaller than 80 by 24 for as long as it is that small.
class TtyTerminal : public Terminal {
 public:
  // `lines_only`: never send an escape sequence. One per process at a time: it takes over
  // SIGWINCH while it lives.
  TtyTerminal(bool color, bool lines_only, GlyphSet glyphs);
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  // Judged again after each resize, so the way changes with the next message.
  bool plain() const override;
  bool lines_only() const override { return lines_only_; }
  bool interactive() const override { return true; }
  bool color_display() const override { return color_; }
  // 80 columns and the terminal's rows when it has 80 columns and at least 25 rows, else 80 by
  // 25 (painted top-left, cut at the terminal's edges).
  int rows() const override { return rows_; }
  int columns() const override { return 80; }
  // At most about 30 paints a second unless `now`; one write per paint. After a resize, or
  // after lines, the whole screen is painted afresh.
  void show(const screen::VirtualScreen& screen, bool now) override;
  void write_line(std::string_view text) override;
  void write_error_line(std::string_view text) override;
  void write_outcome(const std::vector<std::string>& lines) override;

 private:
  void notice_resize() const;
  // The escape sequences that end the painted screen, when it is shown: lines follow.
  void leave_screen();

  bool color_;
  bool lines_only_;
  GlyphSet glyphs_;
  int rows_;
  mutable int terminal_rows_;
  mutable int terminal_columns_;
  mutable int resizes_seen_;  // of the count the SIGWINCH handler keeps
  int resizes_painted_;
  AnsiPainter painter_;
  std::string out_;
  std::chrono::steady_clock::time_point last_paint_{};
  bool painted_ = false;
  bool screen_shown_ = false;  // the terminal shows the painted screen, not lines
  bool broken_ = false;        // the terminal went away (hang-up): output stops
  struct sigaction old_sigwinch_ {};
  bool sigwinch_changed_ = false;
};

// Plain mode: each shown line on standard output in the locale's character set, never an escape
// sequence, gathered into blocks; once a break signal has arrived, each line goes out at once.
class PlainTerminal : public PlainLines {
 public:
  explicit PlainTerminal(GlyphSet glyphs);
  ~PlainTerminal() override;  // flushes
  PlainTerminal(const PlainTerminal&) = delete;
  PlainTerminal& operator=(const PlainTerminal&) = delete;

  void write_line(std::string_view text) override;
  void write_error_line(std::string_view text) override;
  void flush() override { output_.flush(); }

 private:
  GlyphSet glyphs_;
  // A reader that went away or an output that failed drops the lines from then on.
  GatheredOutput output_;
  struct sigaction old_sigpipe_ {};
  bool sigpipe_changed_ = false;
};

// Writes all of `data` to `fd`, retrying after interrupts and short writes; false on failure.
bool write_all(int fd, std::string_view data);

}  // namespace platform

#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "screen/virtual_screen.h"

namespace platform {

// Where the screen goes. In terminal mode the virtual screen is painted on a real terminal;
// in plain mode (batch jobs, cron, pipes, and terminals that cannot show the screen) there is no
// screen and each shown message is one line of output.
struct Terminal {
  virtual ~Terminal() = default;
  // Shown messages go out as lines now. A terminal may change between the two ways during a
  // run (it was resized); each message asks again.
  virtual bool plain() const = 0;
  // A user sits at a keyboard: the usage screen and the closing wait wait for a key, also when
  // the messages go out as lines.
  virtual bool interactive() const { return !plain(); }
  // Plain for the whole run: the screen is never shown, so nothing needs to be drawn on it.
  virtual bool lines_only() const { return false; }
  virtual bool color_display() const = 0;
  // Size the screen starts with: 80 columns and the terminal's rows when it has 80 columns and
  // at least 25 rows; otherwise 80 by 25.
  virtual int rows() const = 0;
  virtual int columns() const = 0;
  // Terminal mode: paints what changed, at most a few dozen times a second unless `now`.
  virtual void show(const screen::VirtualScreen& screen, bool now) = 0;
  // Plain mode: one line of code-page-437 text, in the terminal's character set.
  virtual void write_line(std::string_view text) = 0;
  // Plain mode: one error line, as write_line but on standard error, once the lines gathered
  // for standard output have gone out: both streams into one file keep the run's order.
  virtual void write_error_line(std::string_view text) = 0;
  // The run is over and the screen shows its last state: the lines (code page 437) go out as
  // plain lines below the screen's cursor, where the terminal's scroll-back keeps them. A
  // terminal that can no longer show the screen is cleared first; one that has shown lines
  // since has them already.
  virtual void write_outcome(const std::vector<std::string>& /*lines*/) {}
  // Lines gathered for an output that is no terminal go out now: before the run waits, before
  // its closing lines, and at its end.
  virtual void flush() {}
};

// Plain mode on any host: no screen, no colours; each host says how a line goes out.
struct PlainLines : Terminal {
  bool plain() const override { return true; }
  bool lines_only() const override { return true; }
  bool color_display() const override { return false; }
  int rows() const override { return 25; }
  int columns() const override { return 80; }
  void show(const screen::VirtualScreen&, bool) override {}
};

}  // namespace platform

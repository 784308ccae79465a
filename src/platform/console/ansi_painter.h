#pragma once
// Brings a VT/ANSI terminal up to date with the virtual screen, sending only the cells that
// changed since the last paint. Pure: it appends to a string and never touches the terminal.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/console/glyph_set.h"
#include "screen/virtual_screen.h"

namespace platform {

class AnsiPainter {
 public:
  // Without colour only the default look and reverse video (a light background) are used.
  // `glyphs`: how cells go out in the terminal's character set. After a glyph that the terminal
  // may take for other than one column the cursor is placed again, so a row never drifts.
  explicit AnsiPainter(bool color, GlyphSet glyphs = {})
      : color_(color), glyphs_(std::move(glyphs)) {}

  // Appends to `out` what a terminal of `terminal_rows` by `terminal_columns` needs to show
  // `screen` from its top-left corner, cut at the terminal's edges. The first paint, and the
  // first after the screen's or the terminal's size changed, clears the terminal and paints
  // everything; later paints send only changed cells and the cursor. Appends nothing when
  // nothing changed.
  void paint(const screen::VirtualScreen& screen, int terminal_rows, int terminal_columns,
             std::string& out);
  // Forgets what the terminal shows, so that the next paint starts afresh.
  void invalidate() { painted_ = false; }

 private:
  void move_to(int row, int column, std::string& out);
  void set_attr(std::uint8_t attr, std::string& out);

  bool color_;
  GlyphSet glyphs_;
  bool painted_ = false;
  int screen_rows_ = 0;
  int screen_columns_ = 0;
  int terminal_rows_ = 0;
  int terminal_columns_ = 0;
  std::vector<screen::Cell> shown_;   // what the terminal shows, screen-sized
  std::optional<std::uint8_t> attr_;  // the terminal's current attribute, when known
  int row_ = -1;                      // where the terminal's cursor is; -1 when unknown
  int column_ = -1;
  bool cursor_visible_ = false;
};

// The SGR sequence for a screen attribute: "\x1b[0m" (the terminal's own default colours) for
// light grey on black, else reset plus one of the 16 ANSI colours for each of foreground and
// background (a bright background rather than blinking).
std::string ansi_sgr(std::uint8_t attr, bool color);

}  // namespace platform

#include "platform/console/ansi_painter.h"

#include <algorithm>

namespace platform {
namespace {

// The screen numbers its colours blue, green, cyan, red, magenta, brown, grey (1 to 7); ANSI
// numbers them red, green, yellow, blue, magenta, cyan, white.
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint8_t kDefaultAttr = 0x07;

}  // namespace

std::string ansi_sgr(std::uint8_t attr, bool color) {
  if (attr == kDefaultAttr) return "\x1b[0m";
  const int foreground = attr & 0x0F;
  const int background = attr >> 4;
  if (!color) return background > (foreground & 0x07) ? "\x1b[0;7m" : "\x1b[0m";
  const int fg = (foreground & 0x08 ? 90 : 30) + kAnsiColor[foreground & 0x07];
  const int bg = (background & 0x08 ? 100 : 40) + kAnsiColor[background & 0x07];
  return "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
}

void AnsiPainter::move_to(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  row_ = row;
  column_ = column;
}

void AnsiPainter::set_attr(std::uint8_t attr, std::string& out) {
  if (attr_ == attr) return;
  out += ansi_sgr(attr, color_);
  attr_ = attr;
}

void AnsiPainter::paint(const screen::VirtualScreen& screen, int terminal_rows,
                        int terminal_columns, std::string& out) {
  if (!painted_ || screen.rows() != screen_rows_ || screen.columns() != screen_columns_ ||
      terminal_rows != terminal_rows_ || terminal_columns != terminal_columns_) {
    // Start from a known terminal: default colours, all blank, so blanks need not be sent.
    out += "\x1b[0m\x1b[H\x1b[2J";
    attr_ = kDefaultAttr;
    row_ = column_ = 0;
    screen_rows_ = screen.rows();
    screen_columns_ = screen.columns();
    terminal_rows_ = terminal_rows;
    terminal_columns_ = terminal_columns;
    shown_.assign(static_cast<std::size_t>(screen_rows_ * screen_columns_),
                  screen::Cell{' ', kDefaultAttr});
    cursor_visible_ = !screen.cursor_visible();  // forces the cursor state out below
    painted_ = true;
  }
  const int rows = std::min(screen_rows_, terminal_rows_);
  const int columns = std::min(screen_columns_, terminal_columns_);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const screen::Cell cell = screen.at(r, c);
      screen::Cell& shown = shown_[static_cast<std::size_t>(r * screen_columns_ + c)];
      if (cell == shown) continue;
      move_to(r, c, out);
      set_attr(cell.attr, out);
      glyphs_.append(out, cell.ch);
      shown = cell;
      if (!glyphs_.one_column(cell.ch)) {
        row_ = column_ = -1;  // where the terminal put the cursor is not known
      } else {
        // In the last column the terminal keeps the cursor there, waiting to wrap.
        column_ = c + 1 < terminal_columns_ ? c + 1 : -1;
      }
    }
  }
  // The cursor goes where the screen has it even when hidden: that is where the prompt
  // appears once the tool has ended.
  if (rows > 0 && columns > 0) {
    move_to(std::clamp(screen.cursor_row(), 0, rows - 1),
            std::clamp(screen.cursor_column(), 0, columns - 1), out);
  }
  if (screen.cursor_visible() != cursor_visible_) {
    cursor_visible_ = screen.cursor_visible();
    out += cursor_visible_ ? "\x1b[?25h" : "\x1b[?25l";
  }
}

}  // namespace platform

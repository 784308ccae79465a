#pragma once
// The text screen the tool draws on: cells of a code-page-437 character and an attribute
// (foreground in the low four bits, bit 3 bright; background in the high four bits). The
// terminal paints it; nothing else of the tool knows how a real screen is reached.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace screen {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class VirtualScreen {
 public:
  explicit VirtualScreen(int rows = 25, int columns = 80);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int last_row() const { return rows_ - 1; }
  int last_column() const { return columns_ - 1; }
  void resize(int rows, int columns);  // clears the screen

  Cell at(int row, int column) const;
  void set(int row, int column, Cell cell);  // outside the screen: ignored

  // The current colour: what writing, clearing and scrolling use.
  std::uint8_t color() const { return color_; }
  void set_color(std::uint8_t attr) { color_ = attr; }

  void clear();  // blanks in the current colour, cursor to 0,0
  // Writes text from (row, column) in the current colour, cut at the right edge.
  void write(int row, int column, std::string_view text);
  void fill(int top, int left, int bottom, int right, Cell cell);
  // Moves rows top+1..bottom of the rectangle up by one; the bottom row becomes blanks in the
  // current colour.
  void scroll_up(int top, int left, int bottom, int right);

  // (character, attribute) byte pairs, row by row; cells outside the screen read as blanks.
  std::vector<std::uint8_t> save(int top, int left, int bottom, int right) const;
  void restore(int top, int left, int bottom, int right, std::span<const std::uint8_t> image);

  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  void move_cursor(int row, int column);
  bool cursor_visible() const { return cursor_visible_; }
  void show_cursor(bool visible) {
    cursor_visible_ = visible;
    ++version_;
  }

  // Grows on every change, so a painter can tell whether anything is new.
  std::uint64_t version() const { return version_; }

 private:
  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  std::uint8_t color_ = 0x07;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  bool cursor_visible_ = true;
  std::uint64_t version_ = 0;
};

}  // namespace screen

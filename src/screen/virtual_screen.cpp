/*
 * Keeps a grid of character and attribute cells in one row-major vector, with a cursor and a
 * current colour. write, fill and restore go through set, which drops cells outside the grid;
 * scroll_up clips its rectangle once and moves whole rows. Changes to cells or cursor raise
 * version_.
 */
#include "screen/virtual_screen.h"

#include <algorithm>

namespace screen {

VirtualScreen::VirtualScreen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

void VirtualScreen::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  cells_.assign(static_cast<std::size_t>(rows * columns), Cell{' ', color_});
  cursor_row_ = cursor_column_ = 0;
  ++version_;
}

Cell VirtualScreen::at(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return Cell{};
  return cells_[static_cast<std::size_t>(row * columns_ + column)];
}

void VirtualScreen::set(int row, int column, Cell cell) {
  // The column needs its own test: on an 80-column screen, row 2 column 80 would otherwise land on
  // row 3 column 0.
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return;
  cells_[static_cast<std::size_t>(row * columns_ + column)] = cell;
  ++version_;
}

void VirtualScreen::clear() {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', color_});
  cursor_row_ = cursor_column_ = 0;
  ++version_;
}

void VirtualScreen::write(int row, int column, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    set(row, column + static_cast<int>(i), Cell{static_cast<std::uint8_t>(text[i]), color_});
  }
}

void VirtualScreen::fill(int top, int left, int bottom, int right, Cell cell) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) set(r, c, cell);
}

void VirtualScreen::scroll_up(int top, int left, int bottom, int right) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows_ - 1);
  right = std::min(right, columns_ - 1);
  if (top > bottom || left > right) return;
  // Row by row, a message costs a few row copies rather than one call per cell.
  const auto row = [this](int r) { return cells_.begin() + r * columns_; };
  // Top down, so a row is copied up before it is overwritten: for rows 2 to 4, 3 goes to 2, then 4
  // to 3, and row 4 is blanked. A one-row rectangle is only blanked.
  for (int r = top; r < bottom; ++r)
    std::copy(row(r + 1) + left, row(r + 1) + right + 1, row(r) + left);
  std::fill(row(bottom) + left, row(bottom) + right + 1, Cell{' ', color_});
  ++version_;
}

// Two bytes per cell, character then attribute, row by row. Cells off the screen are stored as a
// default Cell, which keeps the image in step with restore over the same rectangle.
std::vector<std::uint8_t> VirtualScreen::save(int top, int left, int bottom, int right) const {
  std::vector<std::uint8_t> image;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      const Cell cell = at(r, c);
      image.push_back(cell.ch);
      image.push_back(cell.attr);
    }
  return image;
}

void VirtualScreen::restore(int top, int left, int bottom, int right,
                            std::span<const std::uint8_t> image) {
  std::size_t at_byte = 0;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      // An image too short for the rectangle ends the restore here; the cells not reached stay as
      // they are.
      if (at_byte + 1 >= image.size()) return;
      set(r, c, Cell{image[at_byte], image[at_byte + 1]});
      at_byte += 2;
    }
}

void VirtualScreen::move_cursor(int row, int column) {
  cursor_row_ = row;
  cursor_column_ = column;
  ++version_;
}

}  // namespace screen

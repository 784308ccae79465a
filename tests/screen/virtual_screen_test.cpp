/*
 * Checks how a VirtualScreen saves, restores and scrolls rectangles, by writing short texts near
 * the edges and reading single cells back with their colour attributes.
 */
#include "screen/virtual_screen.h"

#include <gtest/gtest.h>

namespace {

TEST(VirtualScreen, SaveAndRestoreARectangleKeepsCharactersAndAttributes) {
  screen::VirtualScreen screen;
  screen.set_color(0x1F);
  screen.write(2, 78, "abc");  // cut at the right edge
  EXPECT_EQ(screen.at(2, 79).ch, 'b');
  const auto image = screen.save(2, 77, 3, 79);
  // Both corners are included, at two bytes a cell: 2 rows * 3 columns * 2 = 12.
  ASSERT_EQ(image.size(), 12u);
  screen.clear();
  screen.restore(2, 77, 3, 79, image);
  EXPECT_EQ(screen.at(2, 78), (screen::Cell{'a', 0x1F}));
  EXPECT_EQ(screen.at(3, 78).ch, ' ');
}

TEST(VirtualScreen, ScrollUpBlanksTheBottomRowInTheCurrentColour) {
  screen::VirtualScreen screen;
  screen.write(5, 2, "one");
  screen.write(6, 2, "two");
  screen.set_color(0x0A);
  screen.scroll_up(5, 2, 6, 77);
  EXPECT_EQ(screen.at(5, 2).ch, 't');
  EXPECT_EQ(screen.at(6, 2), (screen::Cell{' ', 0x0A}));
  EXPECT_EQ(screen.at(5, 1).ch, ' ');  // outside the rectangle: untouched
}

}  // namespace

/*
 * Opens windows on a VirtualScreen through a WindowStack and checks the resulting cells: text
 * wrapping and scrolling, titles, frames, shadows, and what is left after a window is removed.
 * Most tests read rows back as text and compare them with strings built from frame characters.
 * Where stray drawing matters, the screen is first filled with a pattern, copied, and compared
 * cell by cell afterwards. A window is known by the handle ADDWINDOW returns, and opening or
 * removing one can also change the look of the window below it.
 */
#include "screen/window_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using screen::Cell;
using screen::VirtualScreen;
using screen::WindowStack;

// Characters of a row from column `from` to `to`, both included.
std::string row_text(const VirtualScreen& s, int row, int from, int to) {
  std::string text;
  // The cast makes frame characters above 0x7F compare equal to escapes such as "\xB3" in the
  // expected strings, whether char is signed or not.
  for (int c = from; c <= to; ++c) text += static_cast<char>(s.at(row, c).ch);
  return text;
}

// Every cell different, so a cell put back in the wrong place shows.
void fill_pattern(VirtualScreen& s) {
  // Characters stay within A to Z and attributes within 0x10 to 0x6F, so a pattern cell can't be
  // mistaken for a cleared blank, the shadow character 0xB1 or the shadow attribute 0x08.
  for (int r = 0; r < s.rows(); ++r)
    for (int c = 0; c < s.columns(); ++c)
      s.set(r, c,
            Cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 26),
                 static_cast<std::uint8_t>(0x10 + (r + c) % 0x60)});
}

// A flat copy, row by row, so that two states of the whole screen can be compared with one ==.
std::vector<Cell> cells(const VirtualScreen& s) {
  std::vector<Cell> all;
  for (int r = 0; r < s.rows(); ++r)
    for (int c = 0; c < s.columns(); ++c) all.push_back(s.at(r, c));
  return all;
}

const std::string kEdge1(1, '\xCD');  // the double top and bottom edge of style 1

std::string edges(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += kEdge1;
  return text;
}

class WindowStackStatus : public testing::Test {
 protected:
  // The order of these three members matters: windows_ is built on screen_, and status_ is the
  // handle of a window opened through windows_.
  VirtualScreen screen_;
  WindowStack windows_{screen_};
  int status_ = windows_.ADDWINDOW(0, 4, 79, 24, true, "Korvalin status output");
};

// The window spans columns 0 to 79. Frame and blank margin take two columns on each side, which
// leaves columns 2 to 77, or 76 characters a line; the first text row is 5.
TEST_F(WindowStackStatus, OutTextWrapsAtTheLastBlankAndIndentsContinuations) {
  const std::string a76(76, 'a');
  const std::string x70(70, 'x');
  const std::string b65(65, 'b');
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> lines;
  };
  // In the second case the text is 70 + 1 + 2 + 1 + 3 = 77 long and its last blank is at index 73,
  // so "zzz" moves down behind two blanks. In the fifth, the only blank among the first 76 is at
  // index 10; the remaining 71 characters and the indent make 73, which fits. In the sixth, the
  // leading blanks are not taken as a place to break.
  const Case cases[] = {
      {"76 characters fit", a76, {a76}},
      {"77 characters break at the last blank", x70 + " " + "yy zzz", {x70 + " yy", "  zzz"}},
      {"a long word is cut hard", std::string(80, 'w'), {std::string(76, 'w'), "  wwww"}},
      {"empty message", "", {""}},
      {"blank after the first 76 is not seen",
       std::string(10, 'a') + " " + b65 + " ccccc",
       {std::string(10, 'a'), "  " + b65 + " ccccc"}},
      {"first line keeps its leading blanks, continuations are trimmed",
       "   " + std::string(73, 'd') + "    e  ",
       {"   " + std::string(73, 'd'), "  e"}},
      {"trailing blanks after a full line write no extra line", a76 + "     ", {a76}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new screen and stack for each case, since the expected rows are counted from an empty
    // window.
    VirtualScreen s;
    WindowStack w(s);
    const int handle = w.ADDWINDOW(0, 4, 79, 24, true, "Korvalin status output");
    ASSERT_TRUE(w.OUTTEXT(handle, c.text, 2));
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const int row = 5 + static_cast<int>(i);
      // The whole text width is compared, padded with blanks, so leftover characters behind a
      // short line would fail too.
      EXPECT_EQ(row_text(s, row, 2, 77), c.lines[i] + std::string(76 - c.lines[i].size(), ' '));
    }
    // The next message goes to the line after the last one written.
    w.OUTTEXT(handle, "next", 2);
    // An empty message also uses up a line: its list holds one empty string, so "next" is expected
    // in row 6.
    EXPECT_EQ(row_text(s, 5 + static_cast<int>(c.lines.size()), 2, 5), "next");
    EXPECT_EQ(row_text(s, 5, 78, 79), " \xB3");  // the frame and its blank margin stay
  }
}

TEST_F(WindowStackStatus, TwentiethLineScrollsTheTextAreaUpByOne) {
  for (int i = 1; i <= 19; ++i) windows_.OUTTEXT(status_, "line " + std::to_string(i) + " long", 2);
  EXPECT_EQ(row_text(screen_, 5, 2, 7), "line 1");
  // A colour different from the window's 0x0B, so that blanks made by the scroll can be told from
  // blanks drawn with the window.
  screen_.set_color(0x0C);
  windows_.OUTTEXT(status_, "line 20", 2);
  EXPECT_EQ(row_text(screen_, 5, 2, 7), "line 2");
  EXPECT_EQ(row_text(screen_, 22, 2, 13), "line 19 long");
  EXPECT_EQ(row_text(screen_, 23, 2, 13), "line 20     ");
  EXPECT_EQ(screen_.at(23, 77), (Cell{' ', 0x0C}));    // freed line: blanks in the current colour
  EXPECT_EQ(screen_.at(23, 1), (Cell{' ', 0x0B}));     // the margin column is not scrolled
  EXPECT_EQ(row_text(screen_, 24, 0, 1), "\xD4\xCD");  // bottom edge untouched
}

TEST_F(WindowStackStatus, StatusWindowTitleSitsAtTheRightOfTheTopEdge) {
  // The title with a blank on each side is 24 wide, so the row is 1 + 54 + 24 + 1 = 80 and the
  // title starts at column 55.
  EXPECT_EQ(row_text(screen_, 4, 0, 79), "\xD5" + edges(54) + " Korvalin status output " + "\xB8");
  EXPECT_EQ(screen_.at(4, 55).attr, 0x1E);  // yellow on blue
  EXPECT_EQ(screen_.at(4, 54).attr, 0x0B);  // bright cyan on black
  EXPECT_EQ(screen_.at(4, 79).attr, 0x0B);
  EXPECT_EQ(screen_.color(), 0x07);  // drawing kept the colour it found
}

TEST_F(WindowStackStatus, WindowTitlShowsSubtitleAndTitleOrDropsBoth) {
  ASSERT_TRUE(windows_.WINDOWTITL(status_, "Usage of Korvalin", " Page 1 of 1 "));
  const std::string sub = "\xB5 Page 1 of 1 \xC6";
  const std::string tit = " Usage of Korvalin ";
  // The subtitle with its marks is 15 wide and the title with its blanks 19, which leaves 44 edge
  // characters: 1 + 15 + 44 + 19 + 1 = 80. The title therefore starts at column 60.
  EXPECT_EQ(row_text(screen_, 4, 0, 79), "\xD5" + sub + edges(77 - 15 - 19 + 1) + tit + "\xB8");
  EXPECT_EQ(screen_.at(4, 1).attr, 0x0B);
  EXPECT_EQ(screen_.at(4, 60).attr, 0x1E);
  // Stored without the outer blanks it was passed with; the frame adds its own.
  EXPECT_EQ(windows_.open_window(status_)->SUBTITLE, "Page 1 of 1");

  // span 77: 15 + 62 characters fit exactly, one more and both go.
  const std::string fits = std::string(60, 't');
  ASSERT_TRUE(windows_.WINDOWTITL(status_, fits, "Page 1 of 1"));
  EXPECT_EQ(row_text(screen_, 4, 0, 79), "\xD5" + sub + kEdge1 + " " + fits + " " + "\xB8");
  // 61 characters and two blanks make 63, and 15 + 63 = 78 is over the span of 77.
  ASSERT_TRUE(windows_.WINDOWTITL(status_, fits + "t", "Page 1 of 1"));
  EXPECT_EQ(row_text(screen_, 4, 0, 79), "\xD5" + edges(78) + "\xB8");
  EXPECT_EQ(windows_.open_window(status_)->TITLE, fits + "t");  // stored even when not shown
}

// Between the corners the top edge has 19 columns, 11 to 29. Seventeen letters and two blanks fill
// them exactly. An empty title still gets its two blanks, after 17 edge characters.
TEST(WindowStackBox3d, TitleThatIsTooLongForTheFrameIsLeftOff) {
  struct Case {
    std::string title;
    std::string top_edge;  // columns 10 to 30
  };
  // right - left is 20: a title fits while its length plus 2 is below 20, judged untrimmed.
  const Case cases[] = {
      {std::string(17, 'T'), "\xD5 " + std::string(17, 'T') + " \xB8"},
      {std::string(18, 'T'), "\xD5" + edges(19) + "\xB8"},
      {"  " + std::string(16, 'T'), "\xD5" + edges(19) + "\xB8"},
      {"", "\xD5" + edges(17) + "  " + "\xB8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    VirtualScreen s;
    WindowStack w(s);
    w.BOX3D(10, 5, 30, 8, true, c.title, 1);
    EXPECT_EQ(row_text(s, 5, 10, 30), c.top_edge);
  }
}

TEST(WindowStackBox3d, StylesDrawTheirFramesAndClearTheInterior) {
  VirtualScreen s;
  // Without the pattern, the blanks expected inside the boxes could have been there before and
  // would prove nothing about clearing.
  fill_pattern(s);
  WindowStack w(s);
  w.BOX3D(0, 0, 79, 3, true, "", 2);
  EXPECT_EQ(row_text(s, 0, 0, 2), "\xDA\xC4\xC4");
  EXPECT_EQ(row_text(s, 1, 0, 2), "\xB3  ");
  EXPECT_EQ(row_text(s, 3, 77, 79), "\xC4\xC4\xD9");
  EXPECT_EQ(s.at(2, 40), (Cell{' ', 0x70}));
  w.BOX3D(0, 10, 79, 13, false, "Mono", 1);
  EXPECT_EQ(s.at(10, 0), (Cell{0xD5, 0x07}));
  // " Mono " is six wide and ends at column 78, next to the corner, so it starts at 73 and the M
  // is at 74.
  EXPECT_EQ(s.at(10, 74), (Cell{'M', 0x07}));  // title in white on black as well
  EXPECT_EQ(s.at(11, 1), (Cell{' ', 0x07}));
  // BOX3D leaves the cursor on the first cell inside the frame, one row down and one column right
  // of the top left corner.
  EXPECT_EQ(s.cursor_row(), 11);
  EXPECT_EQ(s.cursor_column(), 1);
}

TEST(WindowStackShadow, WindowWithRoomGetsAShadowShiftedByOneCell) {
  for (const bool colored : {true, false}) {
    SCOPED_TRACE(colored ? "colour" : "mono");
    VirtualScreen s;
    fill_pattern(s);
    // A full copy taken before the window opens, because the expected shadow cells are worked out
    // from what was underneath.
    const VirtualScreen before = s;
    WindowStack w(s);
    w.ADDWINDOW(10, 5, 40, 10, colored, "Shadowed");
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        if (r >= 5 && r <= 10 && c >= 10 && c <= 40) continue;  // the window itself
        // The shadow is a strip in column 41 beside rows 6 to 10 and one in row 11 below columns
        // 11 to 41.
        const bool shadow = (c == 41 && r >= 6 && r <= 10) || (r == 11 && c >= 11 && c <= 41);
        const Cell old = before.at(r, c);
        Cell want = old;
        // In colour the character stays and the attribute becomes 0x08; in mono the attribute
        // stays and the character becomes 0xB1.
        if (shadow) want = colored ? Cell{old.ch, 0x08} : Cell{0xB1, old.attr};
        ASSERT_EQ(s.at(r, c), want) << "row " << r << " column " << c;
      }
  }
}

TEST(WindowStackShadow, WindowAtTheRightOrBottomEdgeGetsNone) {
  struct Case {
    int left, top, right, bottom;
  };
  // One window touches the right edge, one the bottom edge and one both; each is enough to do
  // without a shadow.
  for (const Case& c : {Case{10, 5, 79, 10}, Case{10, 5, 40, 24}, Case{0, 4, 79, 24}}) {
    SCOPED_TRACE(testing::Message() << c.right << "," << c.bottom);
    VirtualScreen s;
    fill_pattern(s);
    const VirtualScreen before = s;
    WindowStack w(s);
    const int handle = w.ADDWINDOW(c.left, c.top, c.right, c.bottom, true, "Edge");
    for (int r = 0; r < 25; ++r)
      for (int col = 0; col < 80; ++col)
        if (r < c.top || r > c.bottom || col < c.left || col > c.right) {
          ASSERT_EQ(s.at(r, col), before.at(r, col)) << "row " << r << " column " << col;
        }
    // Two bytes a cell for the window's own rectangle and nothing for a shadow: the first case is
    // 70 * 6 = 420 cells, so 840 bytes.
    const std::size_t cells_saved =
        static_cast<std::size_t>((c.right - c.left + 1) * (c.bottom - c.top + 1));
    EXPECT_EQ(w.open_window(handle)->SAVEDSCREEN.size(), 2 * cells_saved);
  }
}

TEST(WindowStackShadow, ShadowRoutinesRejectAnImageOfTheWrongSize) {
  // One byte more than three rows of 80 cells, so it can't be split into whole cells.
  const std::vector<std::uint8_t> odd(3 * 80 * 2 + 1, 0);
  EXPECT_FALSE(screen::SHADOW1(odd, 79, 0, 0, 1, 10).has_value());
  EXPECT_FALSE(screen::SHADOW1BW({}, 79, 0, 0, 1, 10).has_value());
  // Shadow cells beyond the image are skipped, not written past its end.
  const std::vector<std::uint8_t> one_row(80 * 2, 'x');
  const auto shaded = screen::SHADOW1(one_row, 79, 0, 0, 0, 10);
  ASSERT_TRUE(shaded.has_value());
  EXPECT_EQ(*shaded, one_row);
}

TEST(WindowsRemove, PutsTheScreenBackExactly) {
  struct Case {
    int left, top, right, bottom;
    bool colored;
    int style;
  };
  // A mix of windows with and without room for a shadow, in both colour modes and styles 0, 1 and
  // 2, since the saved area depends on whether there is a shadow.
  const Case cases[] = {{10, 5, 40, 10, true, 1}, {10, 5, 40, 10, false, 1},
                        {0, 4, 79, 24, true, 1},  {30, 2, 79, 20, true, 2},
                        {5, 5, 20, 24, false, 2}, {60, 20, 70, 22, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom
                                    << " style " << c.style);
    VirtualScreen s;
    fill_pattern(s);
    s.set_color(0x1A);
    const std::vector<Cell> before = cells(s);
    WindowStack w(s);
    const int handle = w.ADDWINDOW(c.left, c.top, c.right, c.bottom, c.colored, "Title", c.style);
    w.OUTTEXT(handle, "some text that is written into the window and wraps around", 2);
    // Opening the window and writing into it must leave the current colour as it was.
    EXPECT_EQ(s.color(), 0x1A);
    ASSERT_TRUE(w.RMVWINDOW(handle));
    EXPECT_EQ(cells(s), before);
    EXPECT_FALSE(w.open_window(handle));
    EXPECT_TRUE(w.ADDWINDOW(1, 1, 20, 3, true, "") == handle + 1);  // handles are never reused
  }
}

TEST(WindowsRemove, HandleThatIsNotAnOpenWindowChangesNothing) {
  VirtualScreen s;
  WindowStack w(s);
  const int removed = w.ADDWINDOW(10, 5, 40, 10, true, "Gone");
  const int open = w.ADDWINDOW(0, 12, 79, 24, true, "Open");
  ASSERT_TRUE(w.RMVWINDOW(removed));
  const std::uint64_t version = s.version();
  // A handle already closed, two values that are not handles, and one above the newest handle.
  for (const int handle : {removed, 0, -1, open + 1}) {
    SCOPED_TRACE(handle);
    EXPECT_FALSE(w.RMVWINDOW(handle));
    EXPECT_FALSE(w.OUTTEXT(handle, "text", 2));
    EXPECT_FALSE(w.WINDOWTITL(handle, "t", "s"));
    EXPECT_FALSE(w.ACTWINDOW(handle));
    EXPECT_FALSE(w.DEACTWINDO(handle));
    // No result is checked here, so the version comparison after the loop is what covers this
    // call.
    w.W_WRLINE(handle, "text");
  }
  EXPECT_EQ(s.version(), version);  // not a single cell was drawn
}

TEST(WindowsStack, LowerStyle1WindowIsDeactivatedAndReactivated) {
  VirtualScreen s;
  WindowStack w(s);
  const int lower = w.ADDWINDOW(10, 5, 40, 10, true, "Lower");
  w.WINDOWTITL(lower, "Lower", "Sub");
  const std::string active_top = "\xD5\xB5 Sub \xC6" + edges(29 - 7 - 7) + " Lower " + "\xB8";
  ASSERT_EQ(row_text(s, 5, 10, 40), active_top);

  // Upper and its shadow stay clear of Lower's cells, so the changes checked next come from
  // deactivating Lower, not from being covered.
  const int upper = w.ADDWINDOW(45, 12, 70, 20, true, "Upper");
  EXPECT_EQ(row_text(s, 5, 10, 40), "\xD5" + edges(29) + "\xB8");  // title and subtitle gone
  EXPECT_EQ(s.at(5, 25).attr, 0x01);                               // blue on black
  EXPECT_EQ(s.at(8, 10), (Cell{0xB3, 0x01}));
  EXPECT_EQ(s.at(10, 40), (Cell{0xBE, 0x01}));

  ASSERT_TRUE(w.RMVWINDOW(upper));
  EXPECT_EQ(row_text(s, 5, 10, 40), active_top);
  EXPECT_EQ(s.at(5, 12).attr, 0x0B);
  EXPECT_EQ(s.at(5, 35).attr, 0x1E);
  EXPECT_EQ(s.at(8, 10), (Cell{0xB3, 0x0B}));
}

TEST(WindowsStack, LowerStyle2WindowKeepsItsFrame) {
  VirtualScreen s;
  WindowStack w(s);
  w.ADDWINDOW(10, 5, 40, 10, true, "Lower", 2);
  const std::vector<Cell> before = cells(s);
  // Starts in the row just below the lower window's shadow, so the two don't overlap.
  const int upper = w.ADDWINDOW(10, 12, 40, 20, true, "Upper");
  w.RMVWINDOW(upper);
  EXPECT_EQ(cells(s), before);
}

TEST(WindowsOutText, WindowTooNarrowForTheIndentStillEnds) {
  VirtualScreen s;
  WindowStack w(s);
  const int handle = w.ADDWINDOW(10, 5, 14, 10, true, "");  // TEXTWIDTH 1, four text rows
  ASSERT_TRUE(w.OUTTEXT(handle, "abc def", 2));
  std::string column;
  for (int r = 6; r <= 9; ++r) column += static_cast<char>(s.at(r, 12).ch);
  // With one character a line, "abc def" gives six lines, a to f. The two-blank indent is left
  // out, and the four rows keep the last four letters.
  EXPECT_EQ(column, "cdef");
  EXPECT_EQ(s.at(6, 14).ch, 0xB3);
  // From 20 to 22 nothing is left between the margins, yet the call still succeeds.
  EXPECT_TRUE(w.OUTTEXT(w.ADDWINDOW(20, 5, 22, 10, true, ""), "no text area", 2));
}

TEST(WindowsColor, ColorDrawsInTheFirstPairOnlyWhenColoured) {
  VirtualScreen s;
  WindowStack w(s);
  w.COLOR("GR+/B", false);
  // Without colour the set is ignored and white on black, 0x07, is used.
  EXPECT_EQ(s.color(), 0x07);
  w.COLOR("GR+/B", true);
  EXPECT_EQ(s.color(), 0x1E);
}

}  // namespace

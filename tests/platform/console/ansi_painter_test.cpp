/*
 * Paints small virtual screens through AnsiPainter and checks the bytes meant for the terminal,
 * either literally or after parse() has split them into control sequences and glyphs. A painter
 * remembers what it last sent, so the order of paints within a test matters: the first one clears
 * the terminal, later ones send differences. Screen coordinates count from 0, positions in the
 * sequences from 1.
 */
#include "platform/console/ansi_painter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/cp437.h"

namespace {

using platform::AnsiPainter;
using screen::VirtualScreen;

// Terminal output split into what a terminal would act on: control sequences and glyphs.
struct Parsed {
  std::vector<std::string> sequences;  // "[2;3H", "[?25l", ...
  std::u32string glyphs;
  bool well_formed = true;  // only CSI sequences and valid UTF-8 without control characters
};

Parsed parse(const std::string& out) {
  Parsed p;
  auto malformed = [&p] {
    p.well_formed = false;
    return p;
  };
  for (std::size_t i = 0; i < out.size();) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B) {
      std::size_t end = i + 1;
      if (end >= out.size() || out[end] != '[') return malformed();
      ++end;
      while (end < out.size() && out[end] >= 0x20 && out[end] <= 0x3F) ++end;
      // The sequence is kept from its bracket to its final byte, so back() tells its kind: 'H' for
      // a move, 'm' for colours.
      if (end >= out.size() || out[end] < 0x40 || out[end] > 0x7E) return malformed();
      p.sequences.push_back(out.substr(i + 1, end - i));
      i = end + 1;
      continue;
    }
    // The lead byte gives the length. 0x80 to 0xBF can only continue a character, so as a lead it
    // gets 0 and ends the parse.
    const int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > out.size()) return malformed();
    // The mask drops the length bits of the lead byte: E2 95 90 starts as 2, grows to 0x95 and
    // ends as 0x2550.
    char32_t cp = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) cp = cp << 6 | (static_cast<unsigned char>(out[i + k]) & 0x3F);
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) p.well_formed = false;
    p.glyphs += cp;
    i += static_cast<std::size_t>(length);
  }
  return p;
}

std::string paint(AnsiPainter& painter, const screen::VirtualScreen& screen, int rows = 25,
                  int columns = 80) {
  std::string out;
  painter.paint(screen, rows, columns, out);
  return out;
}

TEST(Painter, FirstPaintClearsAndSendsOnlyWhatIsNotBlank) {
  screen::VirtualScreen screen(3, 10);
  screen.set_color(0x1E);
  screen.write(0, 0, "Hi");
  screen.show_cursor(false);
  AnsiPainter painter(true);
  // Attribute 0x1E is yellow (14) on blue (1), hence 93;44. No move precedes "Hi" because the
  // clear left the cursor at home.
  EXPECT_EQ(paint(painter, screen), "\x1b[0m\x1b[H\x1b[2J\x1b[0;93;44mHi\x1b[1;1H\x1b[?25l");
}

TEST(Painter, LaterPaintsSendOnlyTheChangedCells) {
  screen::VirtualScreen screen(3, 10);
  AnsiPainter painter(true);
  paint(painter, screen);
  screen.set_color(0x0B);
  screen.write(1, 2, "\x03\xCD");
  screen.move_cursor(2, 9);
  EXPECT_EQ(paint(painter, screen), "\x1b[2;3H\x1b[0;96;40m\xE2\x99\xA5\xE2\x95\x90\x1b[3;10H");
  EXPECT_EQ(paint(painter, screen), "");
  screen.write(1, 2, "\x03");  // the same cell again: nothing to send
  EXPECT_EQ(paint(painter, screen), "");
  screen.show_cursor(false);
  EXPECT_EQ(paint(painter, screen), "\x1b[?25l");
}

TEST(Painter, ScreenColoursMapToTheAnsiColours) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  };
  // Screen colour bits run blue, green, red from the lowest, ANSI's run red, green, blue: 1
  // becomes 34 and 4 becomes 31. The intensity bit selects the bright codes, 90 and up for text,
  // 100 and up for the background.
  const Case cases[] = {
      {0x07, "\x1b[0m"},       {0x01, "\x1b[0;34;40m"},  {0x02, "\x1b[0;32;40m"},
      {0x03, "\x1b[0;36;40m"}, {0x04, "\x1b[0;31;40m"},  {0x05, "\x1b[0;35;40m"},
      {0x06, "\x1b[0;33;40m"}, {0x08, "\x1b[0;90;40m"},  {0x0C, "\x1b[0;91;40m"},
      {0x0F, "\x1b[0;97;40m"}, {0x1E, "\x1b[0;93;44m"},  {0x70, "\x1b[0;30;47m"},
      {0x4E, "\x1b[0;93;41m"}, {0xF0, "\x1b[0;30;107m"}, {0x00, "\x1b[0;30;40m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    EXPECT_EQ(platform::ansi_sgr(c.attr, true), c.sgr);
  }
  EXPECT_EQ(platform::ansi_sgr(0x1E, false), "\x1b[0m");
  EXPECT_EQ(platform::ansi_sgr(0x70, false), "\x1b[0;7m");  // black on white: reverse video
}

TEST(Painter, EveryByteIsSentAsItsGlyphNeverAsAControlCharacter) {
  screen::VirtualScreen screen(16, 16);
  // The blue background keeps cells that look empty, such as 0x00 and 0x20, from counting as blank
  // and being left out; the changing text colour puts colour sequences between the glyphs.
  for (int b = 0; b < 256; ++b)
    screen.set(b / 16, b % 16,
               screen::Cell{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(0x10 + b % 7)});
  AnsiPainter painter(true);
  const Parsed p = parse(paint(painter, screen));
  ASSERT_TRUE(p.well_formed);
  std::u32string want;
  for (int b = 0; b < 256; ++b) want += base::cp437_glyph(static_cast<std::uint8_t>(b));
  EXPECT_EQ(p.glyphs, want);
}

TEST(Painter, PaintingIsCutAtTheTerminalEdges) {
  screen::VirtualScreen screen(25, 80);
  screen.set_color(0x1F);
  screen.clear();
  screen.write(24, 0, std::string(80, 'x'));
  for (int r = 0; r < 24; ++r) screen.write(r, 0, std::string(80, 'x'));
  screen.move_cursor(24, 79);
  AnsiPainter painter(true);
  const Parsed p = parse(paint(painter, screen, 24, 40));
  ASSERT_TRUE(p.well_formed);
  EXPECT_EQ(p.glyphs, std::u32string(24 * 40, U'x'));
  std::string last_move;
  for (const std::string& seq : p.sequences) {
    int row = 0;
    int column = 0;
    // The bare "[H" sent with the clear holds no numbers, so sscanf does not return 2 and it is
    // passed over. The last match is the final cursor placement.
    if (seq.back() == 'H' && std::sscanf(seq.c_str(), "[%d;%dH", &row, &column) == 2) {
      EXPECT_LE(row, 24) << seq;
      EXPECT_LE(column, 40) << seq;
      last_move = seq;
    }
  }
  EXPECT_EQ(last_move, "[24;40H");  // the cursor kept inside the terminal
}

TEST(Painter, NewSizeOrInvalidateRepaintsEverything) {
  screen::VirtualScreen screen(25, 80);
  screen.write(0, 0, "banner");
  AnsiPainter painter(true);
  paint(painter, screen);
  EXPECT_EQ(parse(paint(painter, screen, 30, 100)).glyphs, U"banner");  // the terminal grew
  painter.invalidate();
  const std::string again = paint(painter, screen, 30, 100);
  EXPECT_EQ(again.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_EQ(parse(again).glyphs, U"banner");
  screen.resize(25, 40);  // cleared by the resize
  const Parsed p = parse(paint(painter, screen, 30, 100));
  EXPECT_EQ(p.sequences.at(2), "[2J");
  EXPECT_EQ(p.glyphs, U"");
}

TEST(Painter, MonochromeUsesNoColours) {
  screen::VirtualScreen screen(2, 10);
  screen.set_color(0x1E);
  screen.write(0, 0, "ab");
  screen.set_color(0x70);
  screen.write(1, 0, "cd");
  AnsiPainter painter(false);
  const Parsed p = parse(paint(painter, screen));
  ASSERT_TRUE(p.well_formed);
  for (const std::string& seq : p.sequences) {
    if (seq.back() == 'm') {
      EXPECT_TRUE(seq == "[0m" || seq == "[0;7m") << seq;
    }
  }
}

TEST(Painter, CursorIsPlacedAgainAfterAGlyphThatMayBeWide) {
  // As a terminal with an East-Asian font may have it: double lines and shades two columns wide.
  const auto set = platform::GlyphSet::utf8(
      [](char32_t glyph) { return glyph == U'\u2550' || glyph == U'\u2592' ? 2 : 1; });
  screen::VirtualScreen screen(2, 10);
  // The literal is split because a hex escape takes all hex digits that follow: the B would
  // otherwise join \xCD.
  screen.write(0, 0,
               "A\xCD\xCD"
               "B");
  screen.write(1, 8, "\xB1");
  AnsiPainter painter(true, set);
  // After a double line the real column is uncertain, so the next glyph gets an absolute move
  // (1;3H, then 1;4H). The shade needs no extra one, since the final cursor placement follows it
  // anyway.
  EXPECT_EQ(paint(painter, screen),
            "\x1b[0m\x1b[H\x1b[2J"
            "A\xE2\x95\x90\x1b[1;3H\xE2\x95\x90\x1b[1;4HB"
            "\x1b[2;9H\xE2\x96\x92\x1b[1;1H\x1b[?25h");
  screen.write(0, 3, "C");  // a later paint places the cursor as before
  EXPECT_EQ(paint(painter, screen), "\x1b[1;4HC\x1b[1;1H");
}

TEST(Painter, CellsGoOutInTheTerminalsCharacterSet) {
  screen::VirtualScreen screen(1, 10);
  screen.write(0, 0, "\xC9\xCD\xBB\xB3\xB1 \xE1\x03");
  AnsiPainter painter(false, platform::GlyphSet::ascii());
  // The blank in column 6 is jumped over by the move to column 7, while the two glyphs without a
  // likeness in ASCII go out as question marks.
  EXPECT_EQ(paint(painter, screen), "\x1b[0m\x1b[H\x1b[2J+=+|#\x1b[1;7H??\x1b[1;1H\x1b[?25h");
}

}  // namespace

#include "platform/console/glyph_set.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp437.h"

namespace {

using platform::GlyphSet;

std::string one(std::uint8_t byte) { return std::string(1, static_cast<char>(byte)); }

TEST(GlyphSet, Utf8IsEachGlyphAsItsCodePoint) {
  const GlyphSet set;
  ASSERT_TRUE(set.is_utf8());
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    SCOPED_TRACE(b);
    EXPECT_EQ(set.bytes(byte), base::cp437_to_utf8(one(byte)));
    EXPECT_TRUE(set.one_column(byte));
  }
  EXPECT_EQ(set.encode("V1.00\xE1-2"), "V1.00\xC3\x9F-2");
}

TEST(GlyphSet, WidthsOtherThanOneAreMarked) {
  const auto set = GlyphSet::utf8([](char32_t glyph) {
    if (glyph == U'\u2550') return 2;
    if (glyph == U'\u263A') return -1;  // unknown to the locale
    if (glyph == U'\u2022') return 0;
    return 1;
  });
  // These bytes are the glyphs given widths 2, -1 and 0 above: too wide, unknown and zero all
  // count as not one column.
  EXPECT_FALSE(set.one_column(0xCD));
  EXPECT_FALSE(set.one_column(0x01));
  EXPECT_FALSE(set.one_column(0x07));
  EXPECT_TRUE(set.one_column(0xC4));
  EXPECT_TRUE(set.one_column('A'));
  EXPECT_EQ(set.bytes(0xCD), "\xE2\x95\x90");  // the bytes stay
}

TEST(GlyphSet, SingleByteSetTakesItsOwnBytesAndStandInsForTheRest) {
  // A made-up set that holds only ASCII, the pound sign and the double horizontal line.
  const auto set = GlyphSet::single_byte(
      [](char32_t glyph) -> std::optional<std::uint8_t> {
        if (glyph < 0x80) return static_cast<std::uint8_t>(glyph);
        if (glyph == U'\u00A3') return 0xA3;
        if (glyph == U'\u2550') return 0x1B;  // a control byte is never taken
        return std::nullopt;
      },
      [](char32_t glyph) { return glyph == U'\u00A3' ? 2 : 1; });
  EXPECT_FALSE(set.is_utf8());
  EXPECT_EQ(set.bytes(0x9C), "\xA3");
  EXPECT_FALSE(set.one_column(0x9C));
  EXPECT_EQ(set.bytes(0xCD), "=");
  EXPECT_TRUE(set.one_column(0xCD));
  EXPECT_EQ(set.encode("\xD5\xCD\xB8 \x9C"
                       "5"),
            "+=+ \xA3"
            "5");
}

TEST(GlyphSet, AsciiStandInsFollowTheShapeOfTheGlyph) {
  struct Case {
    std::uint8_t byte;
    char stand_in;
  };
  // Lines keep their direction, corners and junctions become '+', and shades '#'. Other glyphs
  // outside ASCII become '?', except 0x00 and 0xFF, which show as spaces.
  const Case cases[] = {
      {0xC4, '-'}, {0xCD, '='}, {0xB3, '|'}, {0xBA, '|'}, {0xDA, '+'}, {0xBF, '+'},  {0xC0, '+'},
      {0xD9, '+'}, {0xD5, '+'}, {0xB8, '+'}, {0xD4, '+'}, {0xBE, '+'}, {0xC9, '+'},  {0xBB, '+'},
      {0xC8, '+'}, {0xBC, '+'}, {0xC5, '+'}, {0xCE, '+'}, {0xB5, '+'}, {0xC6, '+'},  {0xC3, '+'},
      {0xB4, '+'}, {0xC2, '+'}, {0xC1, '+'}, {0xB0, '#'}, {0xB1, '#'}, {0xB2, '#'},  {0xDB, '?'},
      {0xDC, '?'}, {0xFE, '?'}, {0xE1, '?'}, {0x81, '?'}, {0x01, '?'}, {0x1B, '?'},  {0x7F, '?'},
      {0xFF, ' '}, {0x00, ' '}, {0x20, ' '}, {0x41, 'A'}, {0x7E, '~'}, {0x5C, '\\'}, {0x16, '?'},
  };
  const GlyphSet set = GlyphSet::ascii();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(base::cp437_stand_in(c.byte), c.stand_in);
    EXPECT_EQ(set.bytes(c.byte), std::string(1, c.stand_in));
  }
  // One printable byte for each input keeps columns aligned and lets no control byte through.
  for (int b = 0; b < 256; ++b) {
    const auto out = set.bytes(static_cast<std::uint8_t>(b));
    SCOPED_TRACE(b);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_GE(out[0], 0x20);
    EXPECT_LT(out[0], 0x7F);
    EXPECT_TRUE(set.one_column(static_cast<std::uint8_t>(b)));
  }
}

// Runs of bytes that go out as themselves are copied whole: every run boundary (a glyph that
// changes at the start, in the middle and at the end) gives what the glyphs give one by one.
TEST(GlyphSet, AppendEncodedIsEachByteInTurn) {
  std::string text;
  // Byte b is repeated b % 4 times, giving runs of 0 to 3 equal bytes: 0x41 comes once, 0x43 three
  // times, 0x44 not at all.
  for (int b = 0; b < 256; ++b)
    text += std::string(static_cast<std::size_t>(b % 4), static_cast<char>(b));
  text += "\x01plain\xE1\xE1 text\x7F";
  for (const GlyphSet& set : {GlyphSet(), GlyphSet::ascii()}) {
    std::string want = "kept ";
    for (const char c : text) want += set.bytes(static_cast<std::uint8_t>(c));
    std::string out = "kept ";
    set.append_encoded(out, text);
    EXPECT_EQ(out, want);
    // The first 5 characters are the "kept " that append_encoded() must leave in front; encode()
    // starts from nothing.
    EXPECT_EQ(set.encode(text), want.substr(5));
  }
}

}  // namespace

#include "base/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp437, BytesBecomeTheirScreenGlyphs) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0xE1, "\xC3\x9F"},      // ß
      {0x03, "\xE2\x99\xA5"},  // ♥
      {0xCD, "\xE2\x95\x90"},  // ═
      {0x00, " "},             // shown as a blank
      {0x01, "\xE2\x98\xBA"},  // ☺
      {0x0A, "\xE2\x97\x99"},  // ◙, not a line feed
      {0x1B, "\xE2\x86\x90"},  // ←, not an escape
      {0x7F, "\xE2\x8C\x82"},  // ⌂
      {0xB1, "\xE2\x96\x92"},  // ▒
      {0x41, "A"},
      {0xFF, "\xC2\xA0"},  // no-break space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(base::cp437_to_utf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
  }
  EXPECT_EQ(base::cp437_to_utf8("V1.00\xE1-2"), "V1.00\xC3\x9F-2");
}

TEST(Cp437, NoByteTurnsIntoAControlCharacter) {
  for (int b = 0; b < 256; ++b) {
    const char32_t glyph = base::cp437_glyph(static_cast<std::uint8_t>(b));
    SCOPED_TRACE(b);
    EXPECT_GE(glyph, U'\x20');
    EXPECT_NE(glyph, U'\x7F');
    EXPECT_FALSE(glyph >= 0x80 && glyph < 0xA0);
  }
}

// For formats that escape control characters themselves: those stay, the rest are glyphs.
TEST(Cp437, TextFieldsKeepTheirControlBytes) {
  EXPECT_EQ(base::cp437_text_to_utf8(std::string("\x00\x0A\x1F\x7F A\x82\xFF", 8)),
            std::string("\x00\x0A\x1F\x7F A\xC3\xA9\xC2\xA0", 10));
}

TEST(Cp437, EveryGlyphWrittenInUtf8ComesBackAsItsByte) {
  std::string all;
  for (int b = 0x01; b < 256; ++b) all += static_cast<char>(b);
  // 0x00 shows as a blank like 0x20, so a blank in UTF-8 text stays 0x20.
  EXPECT_EQ(base::utf8_to_cp437(base::cp437_to_utf8(all)), all);
  EXPECT_EQ(base::utf8_to_cp437("plain ASCII"), std::nullopt);
  EXPECT_EQ(base::utf8_to_cp437(""), std::nullopt);
}

TEST(Cp437, APathInUtf8IsShownInCodePage437AndAnyOtherByteForByte) {
  const struct {
    const char* name;
    std::string path, shown;
  } cases[] = {
      {"ASCII", "/bbs/fmail/FMAIL.AR", "/bbs/fmail/FMAIL.AR"},
      {"UTF-8", "/srv/Z\xC3\xBCrich/", "/srv/Z\x81rich/"},
      {"UTF-8 without a glyph here", "\xC5\x81\xC3\xB3\x64\xC5\xBA.log", "?\xA2\x64?.log"},
      {"code page 437 of a DOS editor", "C:\\Z\x81rich\\", "C:\\Z\x81rich\\"},
      {"bytes that are no UTF-8", "C:\\\xE1\x81", "C:\\\xE1\x81"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base::shown_path(c.path), c.shown);
  }
}

// Characters a host names in Unicode (typed keys, file names) come back as the bytes whose
// glyphs they are; ASCII stays as it is, control characters included.
TEST(Cp437, UnicodeCharactersFindTheirBytes) {
  struct Case {
    char32_t code;
    std::optional<std::uint8_t> byte;
  };
  const Case cases[] = {
      {U'A', 0x41},
      {U'\x03', 0x03},
      {U'\x1B', 0x1B},
      {U'\x7F', 0x7F},
      {U'\u00DF', 0xE1},
      {U'\u00A0', 0xFF},
      {U'\u00C7', 0x80},
      {U'\u2550', 0xCD},
      {U'\u263A', 0x01},          // the glyph of byte 1; U+0001 itself is Ctrl-A, also 1
      {U'\u20AC', std::nullopt},  // the euro sign is not in the code page
      {U'\x80', std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<long>(c.code));
    EXPECT_EQ(base::cp437_from_unicode(c.code), c.byte);
  }
  for (int b = 0x01; b < 256; ++b) {
    if (b >= 0x20 && b < 0x7F) continue;  // ASCII glyphs are their own characters
    EXPECT_EQ(base::cp437_from_unicode(base::cp437_glyph(static_cast<std::uint8_t>(b))), b);
  }
}

}  // namespace

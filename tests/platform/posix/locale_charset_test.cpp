#include "platform/posix/locale_charset.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cwchar>
#include <optional>
#include <string>

#include "base/cp437.h"

namespace {

using platform::glyph_set_for_codeset;
using platform::GlyphSet;

constexpr const char* kLatin1 = "ISO-8859-1";
constexpr const char* kAscii = "ANSI_X3.4-1968";  // the C locale's set, as the C library names it

// The one code point of a UTF-8 sequence; nullopt when it is not exactly one.
std::optional<char32_t> single_code_point(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const auto b = static_cast<unsigned char>(s[0]);
  // The lead byte gives the length; a continuation byte (0x80 to 0xBF) cannot start a sequence and
  // gives 0, which is refused below.
  const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (length == 0 || s.size() != length) return std::nullopt;
  // The mask keeps the lead byte's payload, and each later byte adds six bits. For E2 94 82 the
  // length is 3, the mask 0x0F, and the value goes 0x2, 0x94, 0x2502.
  char32_t cp = length == 1 ? b : b & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[k]) & 0x3F);
  return cp;
}

TEST(LocaleCharset, EachByteInUtf8InLatin1AndInAsciiStandIns) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
    const char* latin1;
    const char* ascii;
  };
  const Case cases[] = {
      {0x00, " ", " ", " "},
      {0x01, "\xE2\x98\xBA", "?", "?"},  // ☺
      {0x14, "\xC2\xB6", "\xB6", "?"},   // ¶
      {0x15, "\xC2\xA7", "\xA7", "?"},   // §
      {0x1B, "\xE2\x86\x90", "?", "?"},  // ←, never an escape
      {0x41, "A", "A", "A"},
      {0x7F, "\xE2\x8C\x82", "?", "?"},  // ⌂
      {0x80, "\xC3\x87", "\xC7", "?"},   // Ç
      {0x81, "\xC3\xBC", "\xFC", "?"},   // ü
      {0x9B, "\xC2\xA2", "\xA2", "?"},   // ¢
      {0x9C, "\xC2\xA3", "\xA3", "?"},   // £
      {0x9E, "\xE2\x82\xA7", "?", "?"},  // ₧
      {0x9F, "\xC6\x92", "?", "?"},      // ƒ
      {0xA8, "\xC2\xBF", "\xBF", "?"},   // ¿
      {0xA9, "\xE2\x8C\x90", "?", "?"},  // ⌐
      {0xAA, "\xC2\xAC", "\xAC", "?"},   // ¬
      {0xB0, "\xE2\x96\x91", "#", "#"},  // ░
      {0xB1, "\xE2\x96\x92", "#", "#"},  // ▒
      {0xB2, "\xE2\x96\x93", "#", "#"},  // ▓
      {0xB3, "\xE2\x94\x82", "|", "|"},  // │
      {0xBA, "\xE2\x95\x91", "|", "|"},  // ║
      {0xC4, "\xE2\x94\x80", "-", "-"},  // ─
      {0xCD, "\xE2\x95\x90", "=", "="},  // ═
      {0xC9, "\xE2\x95\x94", "+", "+"},  // ╔
      {0xD5, "\xE2\x95\x92", "+", "+"},  // ╒
      {0xB5, "\xE2\x95\xA1", "+", "+"},  // ╡
      {0xC5, "\xE2\x94\xBC", "+", "+"},  // ┼
      {0xDB, "\xE2\x96\x88", "?", "?"},  // █
      {0xE0, "\xCE\xB1", "?", "?"},      // α
      {0xE1, "\xC3\x9F", "\xDF", "?"},   // ß
      {0xE6, "\xC2\xB5", "\xB5", "?"},   // µ
      {0xF1, "\xC2\xB1", "\xB1", "?"},   // ±
      {0xF6, "\xC3\xB7", "\xF7", "?"},   // ÷
      {0xF8, "\xC2\xB0", "\xB0", "?"},   // °
      {0xFA, "\xC2\xB7", "\xB7", "?"},   // ·
      {0xFD, "\xC2\xB2", "\xB2", "?"},   // ²
      {0xFE, "\xE2\x96\xA0", "?", "?"},  // ■
      {0xFF, "\xC2\xA0", "\xA0", " "},   // no-break space
  };
  const GlyphSet utf8 = glyph_set_for_codeset("UTF-8");
  const GlyphSet latin1 = glyph_set_for_codeset(kLatin1);
  const GlyphSet ascii = glyph_set_for_codeset(kAscii);
  ASSERT_TRUE(utf8.is_utf8());
  ASSERT_FALSE(latin1.is_utf8());
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(utf8.bytes(c.byte), c.utf8);
    EXPECT_EQ(latin1.bytes(c.byte), c.latin1);
    EXPECT_EQ(ascii.bytes(c.byte), c.ascii);
  }
}

TEST(LocaleCharset, EveryCellIsOneColumnInEachSet) {
  const GlyphSet latin1 = glyph_set_for_codeset(kLatin1);
  const GlyphSet ascii = glyph_set_for_codeset(kAscii);
  // Copied into a string because a later setlocale call may overwrite the text the pointer refers
  // to.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  // wcwidth answers according to LC_CTYPE, so widths are checked only where this locale can be
  // set; the other checks run regardless.
  const bool utf8_locale = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char32_t glyph = base::cp437_glyph(byte);
    SCOPED_TRACE(b);
    const auto cp = single_code_point(glyph_set_for_codeset("UTF-8").bytes(byte));
    ASSERT_TRUE(cp);
    EXPECT_EQ(*cp, glyph);
    if (utf8_locale) {
      EXPECT_EQ(::wcwidth(static_cast<wchar_t>(*cp)), 1);
    }
    // Latin-1 holds exactly the glyphs below U+0100, each as the byte of its number.
    const std::string_view in_latin1 = latin1.bytes(byte);
    ASSERT_EQ(in_latin1.size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(in_latin1[0]),
              glyph < 0x100 ? glyph : static_cast<unsigned char>(base::cp437_stand_in(byte)));
    EXPECT_TRUE(latin1.one_column(byte));
    const std::string_view in_ascii = ascii.bytes(byte);
    ASSERT_EQ(in_ascii.size(), 1u);
    // Together the two bounds admit only printable ASCII. A byte of 0x80 or more fails one of them
    // whether char is signed (negative) or unsigned (too large).
    EXPECT_GE(in_ascii[0], 0x20);
    EXPECT_LT(in_ascii[0], 0x7F);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(LocaleCharset, SetsTheLibraryCannotConvertToCountAsAscii) {
  EXPECT_TRUE(glyph_set_for_codeset("utf8").is_utf8());
  const GlyphSet unknown = glyph_set_for_codeset("NO-SUCH-CHARSET");
  EXPECT_FALSE(unknown.is_utf8());
  EXPECT_EQ(unknown.encode("\xD5\xCD\xB8 V1.00\xE1"), "+=+ V1.00?");
}

// Sets LC_ALL for one scope.
class LcAll {
 public:
  // The old value is copied before setenv runs, since changing the variable may invalidate the
  // pointer getenv returned.
  explicit LcAll(const char* value) {
    if (const char* old = getenv("LC_ALL")) saved_ = old;
    setenv("LC_ALL", value, 1);
  }
  // A variable that was unset has to be removed again: setting it to an empty string would leave
  // it present in the environment.
  ~LcAll() {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }

 private:
  // Holds no value when LC_ALL was not set at all, as distinct from set but empty.
  std::optional<std::string> saved_;
};

TEST(LocaleCharset, TheEnvironmentsLocaleIsReadAndTheProcessLocaleLeftAsItWas) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  {
    LcAll c("C");
    EXPECT_EQ(platform::locale_glyph_set().encode("\xC9\xCD\xE1"), "+=?");
  }
  {
    LcAll unknown("xx_XX.NOT-A-LOCALE");
    EXPECT_FALSE(platform::locale_glyph_set().is_utf8());
  }
  if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
    // The call above only probes whether the locale exists. Going back at once means the UTF-8
    // answer below has to come from LC_ALL and not from the process locale.
    std::setlocale(LC_CTYPE, before.c_str());
    LcAll utf8("C.UTF-8");
    EXPECT_EQ(platform::locale_glyph_set().encode("\xC9\xE1"), "\xE2\x95\x94\xC3\x9F");
  }
  // Covers all the lookups above, including the one for a locale name that does not exist.
  EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
}

}  // namespace

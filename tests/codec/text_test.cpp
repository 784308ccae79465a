/*
 * Pins the small text helpers for upper case, trimming, blank tests, comparison and number
 * reading. They work on single bytes of code page 437, and they differ in what counts as blank:
 * trimming and comparison drop spaces only, while the blank test accepts tabs and line ends too.
 */
#include "codec/text.h"

#include <gtest/gtest.h>

namespace {

// The characters just outside the letters, the backquote before a and the brace after z, catch a
// range that is one too wide.
TEST(Text, UpperChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(codec::upper("abc xyz_09 ABC"), "ABC XYZ_09 ABC");
  // Code-page-437 letters such as the umlauts and the sharp s stay as they are.
  EXPECT_EQ(codec::upper("\x84\x94\x81\xE1"
                         "a{`"),
            "\x84\x94\x81\xE1"
            "A{`");
  EXPECT_EQ(codec::upper(""), "");
}

TEST(Text, TrimRemovesBlanksOnly) {
  EXPECT_EQ(codec::trim("  a b  "), "a b");
  EXPECT_EQ(codec::trim("   "), "");
  EXPECT_EQ(codec::trim("\ta\t"), "\ta\t");
  EXPECT_EQ(codec::trim_right("  a b  "), "  a b");
  EXPECT_EQ(codec::trim_right(""), "");
}

TEST(Text, BlankMeansEmptyOrOnlyWhiteSpace) {
  EXPECT_TRUE(codec::is_blank(""));
  EXPECT_TRUE(codec::is_blank(" \t\r\n "));
  EXPECT_FALSE(codec::is_blank(" x "));
  // The explicit length keeps the zero byte in the view; without it the view would be empty and
  // count as blank.
  EXPECT_FALSE(codec::is_blank(std::string_view("\0", 1)));
  EXPECT_FALSE(codec::is_blank("\xFF"));  // the non-breaking blank of code page 437 is text
}

TEST(Text, SameTextIgnoresOnlyTrailingBlanks) {
  EXPECT_TRUE(codec::same_text("AB", "AB   "));
  EXPECT_TRUE(codec::same_text("", "  "));
  EXPECT_FALSE(codec::same_text(" AB", "AB"));
  EXPECT_FALSE(codec::same_text("ab", "AB"));
  EXPECT_FALSE(codec::same_text("AB\t", "AB"));
  EXPECT_FALSE(codec::same_text("A", "AB"));
}

// Reading stops at the first character that does not fit, so 1.2.3 gives 1.2 and 1e5 gives 1. A
// leading blank or plus sign already stops it, which leaves 0.
TEST(Text, LeadingNumberReadsSignDigitsAndFraction) {
  struct Case {
    const char* text;
    double want;
  };
  const Case cases[] = {
      {"3.7 NET", 3.7}, {"x", 0},      {"-1", -1}, {"31.5", 31.5}, {"", 0},        {"-", 0},
      {"-x", 0},        {"12abc", 12}, {"7.", 7},  {".5", 0.5},    {"1.2.3", 1.2}, {"0042", 42},
      {" 5", 0},        {"+5", 0},     {"1e5", 1}, {"100", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(codec::leading_number(c.text), c.want);
  }
  EXPECT_GT(codec::leading_number(std::string(400, '9')), 1e300);  // huge, but finite
}

}  // namespace

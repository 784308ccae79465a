#include "base/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, UpperChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(base::upper("abc xyz_09 ABC"), "ABC XYZ_09 ABC");
  // Code-page-437 letters such as the umlauts and the sharp s stay as they are.
  EXPECT_EQ(base::upper("\x84\x94\x81\xE1"
                        "a{`"),
            "\x84\x94\x81\xE1"
            "A{`");
  EXPECT_EQ(base::upper(""), "");
}

TEST(Text, TrimRemovesBlanksOnly) {
  EXPECT_EQ(base::trim("  a b  "), "a b");
  EXPECT_EQ(base::trim("   "), "");
  EXPECT_EQ(base::trim("\ta\t"), "\ta\t");
  EXPECT_EQ(base::trim_right("  a b  "), "  a b");
  EXPECT_EQ(base::trim_right(""), "");
}

TEST(Text, BlankMeansEmptyOrOnlyWhiteSpace) {
  EXPECT_TRUE(base::is_blank(""));
  EXPECT_TRUE(base::is_blank(" \t\r\n "));
  EXPECT_FALSE(base::is_blank(" x "));
  EXPECT_FALSE(base::is_blank(std::string_view("\0", 1)));
  EXPECT_FALSE(base::is_blank("\xFF"));  // the non-breaking blank of code page 437 is text
}

TEST(Text, SameTextIgnoresOnlyTrailingBlanks) {
  EXPECT_TRUE(base::same_text("AB", "AB   "));
  EXPECT_TRUE(base::same_text("", "  "));
  EXPECT_FALSE(base::same_text(" AB", "AB"));
  EXPECT_FALSE(base::same_text("ab", "AB"));
  EXPECT_FALSE(base::same_text("AB\t", "AB"));
  EXPECT_FALSE(base::same_text("A", "AB"));
}

}  // namespace

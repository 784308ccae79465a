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

// Every byte value at every place of texts shorter than a step, between one and two, and longer
// than two, from every kind of start: the step-wise search finds what a byte-wise one finds.
TEST(Text, FirstUnplainFindsWhatAByteByByteSearchFinds) {
  const auto expected = [](const std::string& text, std::size_t from, bool high_too) {
    for (std::size_t i = from; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b < 0x20 || b == 0x7F || (high_too && b >= 0x80)) return i;
    }
    return text.size();
  };
  for (const std::size_t length : {7u, 19u, 37u}) {
    for (int value = 0; value < 256; ++value) {
      for (std::size_t place = 0; place < length; ++place) {
        std::string text(length, 'a');
        text[place] = static_cast<char>(value);
        for (const bool high_too : {false, true})
          for (std::size_t from : {std::size_t{0}, std::size_t{3}, place, length})
            ASSERT_EQ(base::first_unplain(text, from, high_too), expected(text, from, high_too))
                << "byte " << value << " at " << place << " of " << length << " from " << from;
      }
    }
  }
  EXPECT_EQ(base::first_unplain("", 0, true), 0u);
}

// Every byte value at every place of short and long texts of capitals.
TEST(Text, HasAsciiLowerSeesOnlyTheLettersAToZ) {
  for (const std::size_t length : {1u, 15u, 16u, 19u, 37u}) {
    for (int value = 0; value < 256; ++value) {
      for (std::size_t place = 0; place < length; ++place) {
        std::string text(length, 'K');
        text[place] = static_cast<char>(value);
        ASSERT_EQ(base::has_ascii_lower(text), value >= 'a' && value <= 'z')
            << "byte " << value << " at " << place << " of " << length;
      }
    }
  }
  EXPECT_FALSE(base::has_ascii_lower(""));
}

}  // namespace

/*
 * Checks that a line feed without a carriage return before it gets one, while existing CR LF
 * pairs, lone carriage returns and UTF-8 bytes pass through unchanged.
 */
#include "platform/console/line_ends.h"

#include <gtest/gtest.h>

namespace {

TEST(LineEnds, EachBareLineFeedGetsItsCarriageReturn) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"no line end", "no line end"},
      {"one\n", "one\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\nb\r\nc\n", "a\r\nb\r\nc\r\n"},  // a CR LF stays as it is
      {"lone\rcr\n", "lone\rcr\r\n"},
      {"Z\xC3\xBCrich\n", "Z\xC3\xBCrich\r\n"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(platform::crlf_line_ends(text), want) << text;
}

}  // namespace

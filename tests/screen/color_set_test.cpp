#include "screen/color_set.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorSet, NamesBrightnessBlanksAndCaseOfTheFirstPair) {
  struct Case {
    const char* set;
    std::uint8_t attr;
  };
  const Case cases[] = {
      {"N/B", 0x10},
      {"B/N", 0x01},
      {"G/N", 0x02},
      {"BG/N", 0x03},
      {"R/N", 0x04},
      {"GR/N", 0x06},
      {"W/N", 0x07},
      {"W+/N", 0x0F},
      {"W/B+", 0x97},        // a bright background
                             // sets the top bit
      {" GR + / B ", 0x1E},  // blanks around names and the "+" do not count
      {"Gr+/b", 0x1E},       // names in any letter case
      {"RB/N", 0x00},        // not one of the seven names: black
      {"W", 0x07},           // no background: black
      {"/R", 0x40},          // no foreground: black
      {",W/B", 0x00},        // only the first pair counts, even when it is empty
      {"W/B/R", 0x07},       // the background is all after the first slash: not a name
      // The window layer's and the message classes' own sets.
      {"BG+/N,BG/G,N,N,BG/N", 0x0B},
      {"B/N,BG/G,N,N,BG/N", 0x01},
      {"GR+/B,BG/G,N,N,BG/N", 0x1E},
      {"N/W,W/N,N,N,N/B", 0x70},
      {"W/B", 0x17},
      {"G+", 0x0A},
      {"R+", 0x0C},
      {"BG", 0x03},
      {"W/N,N/W,,,W/N", 0x07},
      {"gr+/r", 0x4E},
      {"", 0x00},
      {"Q/W", 0x70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(screen::color_attr(c.set), c.attr);
  }
}

}  // namespace

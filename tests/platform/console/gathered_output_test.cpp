/*
 * Feeds lines to GatheredOutput with a recording callback as its sink and checks how they are
 * grouped into writes. Pieces collect until a block is full or flush() is called, and their order
 * is kept. The callback's result matters: once it returns false, later pieces are discarded.
 */
#include "platform/console/gathered_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::GatheredOutput;
constexpr std::size_t kBlock = GatheredOutput::kBlock;

// Lines given whole, or made in place with room for three bytes a character, as UTF-8 may take.
TEST(GatheredOutput, LinesGoOutInBlocksOfAtMost64KbInTheirOrder) {
  for (const bool made : {false, true}) {
    SCOPED_TRACE(made ? "made in place" : "given whole");
    std::vector<std::string> writes;
    GatheredOutput out([&](std::string_view bytes) {
      writes.emplace_back(bytes);
      return true;
    });
    std::string all;
    // The lines come to about 174,000 bytes, more than two blocks of 64 KB, so writes happen
    // before the flush.
    for (int i = 0; i < 5000; ++i) {
      const std::string line = "- Writing 405 bytes for board " + std::to_string(i) + "\n";
      if (made)
        out.add_made(3 * line.size(), [&](std::string& into) { into += line; });
      else
        out.add(line);
      all += line;
    }
    ASSERT_FALSE(writes.empty());
    const std::size_t before_flush = writes.size();
    out.flush();
    EXPECT_EQ(writes.size(), before_flush + 1);
    out.flush();  // nothing gathered: no write
    EXPECT_EQ(writes.size(), before_flush + 1);

    std::string joined;
    for (const std::string& w : writes) {
      EXPECT_LE(w.size(), kBlock);
      EXPECT_EQ(w.back(), '\n') << "a line is never split";
      joined += w;
    }
    EXPECT_EQ(joined, all);
    // A line made in place reserves at most 3 * 35 = 105 bytes, so a block closed for lack of room
    // stays within the 192 allowed here.
    EXPECT_GT(writes[0].size(), kBlock - 3 * 64) << "blocks are filled";
  }
}

TEST(GatheredOutput, ABlockSizedPieceGoesAloneAndAFailedOutputDropsTheRest) {
  std::vector<std::string> writes;
  bool fails = false;
  GatheredOutput out([&](std::string_view bytes) {
    writes.emplace_back(bytes);
    return !fails;
  });
  out.add("first\n");
  const std::string huge(kBlock + 10, 'x');
  out.add(huge);
  EXPECT_EQ(writes, (std::vector<std::string>{"first\n", huge}));

  out.add("lost\n");
  fails = true;
  out.flush();
  // The failed flush was the third write; neither this full block nor the next flush may add a
  // fourth.
  out.add(std::string(kBlock, 'y'));
  out.add("dropped\n");
  out.flush();
  EXPECT_EQ(writes.size(), 3u) << "after a failed write nothing more is tried";
}

}  // namespace

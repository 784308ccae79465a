#include "concord/keyed_positions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using concord::KeyedPositions;

// Keys of a list that holds them, asked for again as the index needs them.
KeyedPositions over(const std::vector<std::string>& keys) {
  return KeyedPositions(keys.size(),
                        [&keys](std::size_t i, std::string&) { return std::string_view(keys[i]); });
}

TEST(KeyedPositions, EachKeyHandsOutItsPositionsOnceInOrder) {
  const std::vector<std::string> keys = {"B", "A", "", "A", "C", "A"};
  KeyedPositions k = over(keys);
  EXPECT_EQ(k.next("A"), 1u);
  EXPECT_EQ(k.next("A"), 1u);  // looking takes nothing
  EXPECT_EQ(k.take("A"), 1u);
  EXPECT_EQ(k.take("A"), 3u);
  EXPECT_EQ(k.take("A"), 5u);
  EXPECT_EQ(k.take("A"), std::nullopt);
  EXPECT_EQ(k.next("A"), std::nullopt);
  EXPECT_EQ(k.take(""), 2u);  // an empty key is a key like any other
  EXPECT_EQ(k.take("D"), std::nullopt);
  EXPECT_EQ(k.take("B"), 0u);
  EXPECT_EQ(over({}).take("A"), std::nullopt);
}

// Keys made in the buffer (as tag keys are), many of them, and keys that are prefixes of one
// another stay apart.
TEST(KeyedPositions, ManyKeysMadeInTheBufferStayApart) {
  KeyedPositions k(3000, [](std::size_t i, std::string& buffer) {
    buffer = "TAG" + std::to_string(i % 1000);
    return std::string_view(buffer);
  });
  for (std::size_t round = 0; round < 3; ++round)
    for (std::size_t key = 0; key < 1000; ++key)
      ASSERT_EQ(k.take("TAG" + std::to_string(key)), round * 1000 + key);
  EXPECT_EQ(k.take("TAG1"), std::nullopt);
  EXPECT_EQ(k.take("TAG"), std::nullopt);
}

// Asked in their own order, positions are taken without an index; asked out of order afterwards,
// the positions left are still found, and those taken stay taken.
TEST(KeyedPositions, InOrderThenOutOfOrder) {
  const std::vector<std::string> keys = {"A", "B", "A", "C", "B", "D"};
  KeyedPositions k = over(keys);
  EXPECT_EQ(k.take("A"), 0u);
  EXPECT_EQ(k.next("B"), 1u);
  EXPECT_EQ(k.take("B"), 1u);
  EXPECT_EQ(k.take("D"), 5u);  // out of order: the index is made over the rest
  EXPECT_EQ(k.take("B"), 4u);
  EXPECT_EQ(k.take("B"), std::nullopt);
  EXPECT_EQ(k.take("A"), 2u);
  EXPECT_EQ(k.take("A"), std::nullopt);
  EXPECT_TRUE(k.taken(0));
  EXPECT_FALSE(k.taken(3));
  EXPECT_EQ(k.take("C"), 3u);
  EXPECT_EQ(k.take("C"), std::nullopt);

  const std::vector<std::string> one = {"X"};
  KeyedPositions all = over(one);
  EXPECT_EQ(all.take("X"), 0u);
  EXPECT_EQ(all.take("X"), std::nullopt);  // in order to the end: nothing is left
  EXPECT_EQ(all.next("Y"), std::nullopt);
}

}  // namespace

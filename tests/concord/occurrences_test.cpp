#include "concord/occurrences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using concord::Occurrences;

TEST(Occurrences, EachKeyHandsOutItsPositionsOnceInOrder) {
  Occurrences o;
  o.add("A", 4);
  o.add("B", 1);
  o.add("A", 7);
  o.add("", 9);  // an empty key is a key like any other
  EXPECT_EQ(o.next("A"), 4u);
  EXPECT_EQ(o.next("A"), 4u);  // looking takes nothing
  EXPECT_EQ(o.take("A"), 4u);
  EXPECT_EQ(o.take("A"), 7u);
  EXPECT_EQ(o.take("A"), std::nullopt);
  EXPECT_EQ(o.next("A"), std::nullopt);
  EXPECT_EQ(o.take(""), 9u);
  EXPECT_EQ(o.take("C"), std::nullopt);
  EXPECT_EQ(o.take("B"), 1u);
  // A position added once all were taken is the next one handed out.
  o.add("A", 12);
  EXPECT_EQ(o.take("A"), 12u);
  EXPECT_EQ(Occurrences().take("A"), std::nullopt);
}

// Many keys (the table grows several times, with or without reserve), and keys that are
// prefixes of one another, stay apart.
TEST(Occurrences, ManyKeysStayApart) {
  for (const bool reserved : {false, true}) {
    Occurrences o;
    if (reserved) o.reserve(1000);
    for (std::size_t i = 0; i < 3000; ++i) o.add("TAG" + std::to_string(i % 1000), i);
    for (std::size_t round = 0; round < 3; ++round)
      for (std::size_t k = 0; k < 1000; ++k)
        ASSERT_EQ(o.take("TAG" + std::to_string(k)), round * 1000 + k) << reserved;
    EXPECT_EQ(o.take("TAG1"), std::nullopt);
    EXPECT_EQ(o.take("TAG"), std::nullopt);
  }
}

}  // namespace

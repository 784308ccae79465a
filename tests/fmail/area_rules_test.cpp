/*
 * Checks the rules that turn option bits and group numbers into the values of an area entry. The
 * first tests compare pure functions with fixed numbers; the fixture tests look up group texts in
 * tables filled anew for each test. The fixture's helper sends each lookup through both group
 * functions, which holds the two to the same answer.
 */
#include "fmail/area_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(AreaRules, GroupNumberCountsHalvingsOfTheMask) {
  struct Case {
    std::uint32_t mask;
    int want;
  };
  // A mask with one bit gives that bit's position plus one; further lower bits add one more. So 4
  // gives 3, while 6 has the same highest bit and gives 4. Zero counts as group 1.
  const Case cases[] = {
      {0, 1},
      {1, 1},
      {2, 2},
      {4, 3},
      {3, 3},
      {6, 4},
      {1u << 25, 26},
      {(1u << 25) | 1, 27},
      {1u << 26, 27},
      {0x80000000u, 32},
      {0xFFFFFFFFu, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(fmail::group_from_mask(c.mask), c.want);
  }
}

TEST(AreaRules, MappedByteRenumbersTheFirstThreeValues) {
  EXPECT_EQ(fmail::mapped_byte(0), 2u);
  EXPECT_EQ(fmail::mapped_byte(1), 0u);
  EXPECT_EQ(fmail::mapped_byte(2), 1u);
  EXPECT_EQ(fmail::mapped_byte(3), 3u);
  EXPECT_EQ(fmail::mapped_byte(5), 5u);
  EXPECT_EQ(fmail::mapped_byte(255), 255u);
}

TEST(AreaRules, BitClassFollowsBitsThreeAndFive) {
  // Without bit 3 the class is 2, with or without bit 5. With bit 3 set, bit 5 chooses between 1
  // and 3: 40 is 32 + 8 and gives 1.
  EXPECT_EQ(fmail::bit_class(0), 2u);
  EXPECT_EQ(fmail::bit_class(8), 3u);
  EXPECT_EQ(fmail::bit_class(40), 1u);
  EXPECT_EQ(fmail::bit_class(32), 2u);
  EXPECT_EQ(fmail::bit_class(0xFF), 1u);
  EXPECT_EQ(fmail::bit_class(0xFF & ~32u), 3u);
}

TEST(AreaRules, AttributesAddOneValuePerOptionBit) {
  struct Case {
    std::uint32_t option_byte;
    std::uint32_t option_word;
    std::uint32_t want;
  };
  // The base value is 33. Word bits 64, 16, 8 and 2 add 128, 16, 4 and 2048, so 90 gives 33 + 2196
  // = 2229; byte bit 64 adds 2.
  const Case cases[] = {
      {0, 0, 33},           {64, 0, 35},     {0, 16, 49},   {0, 8, 37},
      {0, 2, 2081},         {0, 64, 161},    {0, 90, 2229}, {0xBF, 0, 33},
      {0xFF, 0xFFFF, 2231}, {0, 0xFFA5, 33},  // none of the bits looked at
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "byte=" << c.option_byte << " word=" << c.option_word);
    EXPECT_EQ(fmail::attributes(c.option_byte, c.option_word), c.want);
  }
}

class AreaRulesGroupOf : public testing::Test {
 protected:
  AreaRulesGroupOf() {
    groups.echo_group(1) = {"Fido backbone", "FB"};
    groups.echo_group(26) = {"Last", "ZZ"};
    groups.net_group(1) = {"Netmail AKA 0", "NET"};
    groups.net_group(32) = {"Netmail AKA 31", "N31"};
    groups.echo_group(2).CGROUP = "B";  // name still absent
  }
  fmail::GroupOf of(area::GroupRef group_no, std::uint32_t akano = 1) const {
    area::AreaEntry entry;
    entry.GROUPNO = std::move(group_no);
    entry.AKANO = akano;
    const fmail::GroupOf got = fmail::group_of(entry, groups);
    // The group string alone is the same text, read in place.
    EXPECT_EQ(fmail::group_string(entry, groups), got.CGROUP);
    return got;
  }
  config::GroupTables groups;
};

TEST_F(AreaRulesGroupOf, EchoGroupsByNumberAndNetGroupsByAka) {
  struct Case {
    int group_no;
    std::uint32_t akano;
    const char* cgroup;
    const char* name;
  };
  // Number 0 takes the net group of the AKA, 1 to 26 an echo group. A group in range without texts
  // yields empty strings, but a number or AKA out of range is named as not defined.
  const Case cases[] = {
      {1, 5, "FB", "Fido backbone"},
      {26, 1, "ZZ", "Last"},
      {0, 1, "NET", "Netmail AKA 0"},
      {0, 32, "N31", "Netmail AKA 31"},
      {2, 1, "B", ""},
      {3, 1, "", ""},
      {27, 1, "", "<Not defined>"},
      {33, 1, "", "<Not defined>"},
      {-1, 1, "", "<Not defined>"},
      {0, 0, "", "<Not defined>"},
      {0, 33, "", "<Not defined>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "GROUPNO=" << c.group_no << " AKANO=" << c.akano);
    const fmail::GroupOf got = of(c.group_no, c.akano);
    EXPECT_EQ(got.CGROUP, c.cgroup);
    EXPECT_EQ(got.GROUPNAME, c.name);
  }
}

TEST_F(AreaRulesGroupOf, AGroupTextNamesItself) {
  const fmail::GroupOf got = of(std::string("NET"), 40);
  EXPECT_EQ(got.CGROUP, "NET");
  EXPECT_EQ(got.GROUPNAME, "NET");
  EXPECT_EQ(of(std::string()).CGROUP, "");
  EXPECT_EQ(of(std::string()).GROUPNAME, "");
}

}  // namespace

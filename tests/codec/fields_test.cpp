/*
 * Checks the conversions between raw bytes and the numbers and texts held in fixed-width fields:
 * little-endian integers, hexadecimal digits, zero-terminated text and text behind a length byte.
 * The cases dwell on the edges, where a buffer ends before its field does or a value is too large
 * for its width, and expect short or cut results there. Two small helpers build strings and
 * buffers from byte values, zero bytes included.
 */
#include "codec/fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Buffer = std::vector<std::uint8_t>;

// Characters are appended one at a time, so zero bytes stay in the string, where a plain literal
// converted to std::string would end at the first one.
std::string bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out.push_back(static_cast<char>(v));
  return out;
}

Buffer buffer_of(std::string_view text) { return Buffer(text.begin(), text.end()); }

TEST(Fields, BIN2DECIsUnsignedLittleEndianWithMissingBytesZero) {
  struct Case {
    Buffer in;
    int n;
    std::uint32_t want;
  };
  // The lowest byte comes first: 0x34, 0x12 is 52 + 18 * 256 = 4660. Three bytes read at width 4
  // leave the top byte zero.
  const Case cases[] = {
      {{0x34, 0x12}, 2, 4660},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 4, 4294967295u},
      {{}, 1, 0},
      {{}, 2, 0},
      {{}, 4, 0},
      {{0x05}, 2, 5},
      {{0x01, 0x02, 0x03}, 4, 0x030201},
      {{0x80}, 1, 128},
      {{0x34, 0x12, 0x99}, 2, 4660},  // bytes past the width are not part of the field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size=" << c.in.size() << " n=" << c.n);
    EXPECT_EQ(codec::BIN2DEC(c.in, c.n), c.want);
  }
}

TEST(Fields, FieldsNearTheEndOfTheBufferReadShortOrZero) {
  // From offset 3 only 0x44 and 0x55 are left, so a read of four bytes gives 0x5544. Offset 5 is
  // the size of the buffer, where nothing is left to read.
  const Buffer buf = {0x11, 0x22, 0x33, 0x44, 0x55};
  EXPECT_EQ(codec::field(buf, 1, 2), 0x3322u);
  EXPECT_EQ(codec::field(buf, 1, 4), 0x55443322u);
  EXPECT_EQ(codec::field(buf, 3, 4), 0x5544u);
  EXPECT_EQ(codec::field(buf, 5, 2), 0u);
  EXPECT_EQ(codec::field(buf, 1000, 4), 0u);
  EXPECT_EQ(codec::slice(buf, 3, 10).size(), 2u);
  EXPECT_TRUE(codec::slice(buf, 5, 1).empty());
  EXPECT_TRUE(codec::slice(buf, 99, 1).empty());
}

TEST(Fields, DEC2BINKeepsTheLowBytes) {
  struct Case {
    std::uint64_t value;
    int n;
    std::string want;
  };
  // 300 is 0x12C, so one byte keeps 0x2C; 65023 is 0xFDFF and comes out as 0xFF, 0xFD.
  const Case cases[] = {
      {4660, 2, bytes({0x34, 0x12})},
      {0, 4, bytes({0, 0, 0, 0})},
      {0, 6, bytes({0, 0, 0, 0, 0, 0})},
      {300, 1, bytes({0x2C})},
      {65536, 2, bytes({0, 0})},
      {4294967295u, 4, bytes({0xFF, 0xFF, 0xFF, 0xFF})},
      {4294967295u, 6, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
      {65023, 2, bytes({0xFF, 0xFD})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value=" << c.value << " n=" << c.n);
    EXPECT_EQ(codec::DEC2BIN(c.value, c.n), c.want);
  }
}

TEST(Fields, DEC2HEXGivesExactlyNUpperCaseDigits) {
  EXPECT_EQ(codec::DEC2HEX(0, 8), "00000000");
  EXPECT_EQ(codec::DEC2HEX(255, 2), "FF");
  EXPECT_EQ(codec::DEC2HEX(2748, 4), "0ABC");
  EXPECT_EQ(codec::DEC2HEX(4294967295u, 8), "FFFFFFFF");
  EXPECT_EQ(codec::DEC2HEX(0x1234, 2), "34");  // too wide: the low digits
}

TEST(Fields, GETSTRINGEndsAtTheFirstZeroByte) {
  EXPECT_EQ(codec::GETSTRING(buffer_of(bytes({0, 'A', 'B'}))), "");
  EXPECT_EQ(codec::GETSTRING(buffer_of(bytes({'A', 'B', 0, 'C', 'D'}))), "AB");
  EXPECT_EQ(codec::GETSTRING(buffer_of("AB  ")), "AB  ");
  EXPECT_EQ(codec::GETSTRING(buffer_of(bytes({0xE1, 0x80, 0}))), bytes({0xE1, 0x80}));
  EXPECT_EQ(codec::GETSTRING({}), "");
  const Buffer buf = buffer_of(bytes({'x', 'T', 'A', 'G', 0, 'z', 'L', 'O', 'N', 'G'}));
  EXPECT_EQ(codec::text_field(buf, 1, 4), "TAG");
  EXPECT_EQ(codec::text_field(buf, 6, 10), "LONG");  // cut short at the end of the buffer
  EXPECT_EQ(codec::text_field(buf, 20, 4), "");
}

TEST(Fields, PUTBSTRINGPadsWithBlanksAfterTheLengthByte) {
  EXPECT_EQ(codec::PUTBSTRING("NET", 3), bytes({3, 'N', 'E', 'T'}));
  EXPECT_EQ(codec::PUTBSTRING("", 15), std::string(1, '\0') + std::string(15, ' '));
  EXPECT_EQ(codec::PUTBSTRING("AB", 4), bytes({2, 'A', 'B', ' ', ' '}));

  // The length byte counts the 60 characters stored, not the 70 given, so a reader that follows it
  // stays inside the field.
  const std::string seventy(70, 'x');
  const std::string cut = codec::PUTBSTRING(seventy, 60);
  ASSERT_EQ(cut.size(), 61u);
  EXPECT_EQ(static_cast<unsigned char>(cut[0]), 60);
  EXPECT_EQ(cut.substr(1), std::string(60, 'x'));
  EXPECT_EQ(codec::PUTBSTRING(std::string(60, 'x'), 60), cut);
}

}  // namespace

/*
 * Decodes raw terminal input into keys with decode_key(), which returns a key and the number of
 * bytes it used, or nothing when there is no input or the key is incomplete and more may follow.
 * The tests make sure that Ctrl-C and Alt-C are recognised and not confused with other sequences.
 */
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace {

using platform::decode_key;

// All keys of `bytes` when no more input follows.
std::vector<int> keys_of(std::string_view bytes) {
  std::vector<int> keys;
  // Each key must use at least one byte, or this loop would not end.
  while (const auto key = decode_key(bytes, false)) {
    keys.push_back(key->key);
    bytes.remove_prefix(key->length);
  }
  return keys;
}

TEST(KeyDecoder, BreakKeysAndPlainKeys) {
  const int seq = platform::kSequenceKey;
  struct Case {
    std::string bytes;
    std::vector<int> keys;
  };
  // Alt with a letter arrives as ESC and the letter. The literals are split because "\x1bc" would
  // be one hex escape.
  const Case cases[] = {
      {"\x03", {platform::kCtrlC}},
      {"\x1b"
       "c",
       {platform::kAltC}},
      {"\x1b"
       "C",
       {platform::kAltC}},
      {"\x1b", {27}},
      {"a\r", {'a', 13}},
      {"\x1b[A", {seq}},            // cursor up
      {"\x1b[15~", {seq}},          // F5
      {"\x1bOP", {seq}},            // F1
      {"\x1b[1;5C\x03", {seq, 3}},  // Ctrl-Right, then Ctrl-C
      {"\x1b[1\x03", {seq, 3}},     // a cut sequence does not swallow Ctrl-C
      {"\x1b\x03", {27, 3}},        // ESC, then Ctrl-C
      {"\x1b\x1b", {27, 27}},
      {"\x1bx", {platform::kAltKey + 'x'}},
      {"\xc3\xa4", {0xC3, 0xA4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(keys_of(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, OtherKeysNeverLookLikeBreakKeys) {
  // These end in a "c" or "C" as Alt-C does, or begin with ESC and another letter.
  for (const std::string bytes : {"\x1b[c", "\x1b[C", "\x1bOc", "\x1b[3c",
                                  "\x1b"
                                  "d"}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    const auto key = decode_key(bytes, false);
    ASSERT_TRUE(key.has_value());
    EXPECT_NE(key->key, platform::kCtrlC);
    EXPECT_NE(key->key, platform::kAltC);
    EXPECT_EQ(key->length, bytes.size());
  }
}

TEST(KeyDecoder, WaitsForTheRestOfAKeyOnlyWhileMoreMayFollow) {
  // Each of these could be a whole key or the start of a longer one; the second argument decides.
  for (const std::string bytes : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO"}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_FALSE(decode_key(bytes, true).has_value());
    ASSERT_TRUE(decode_key(bytes, false).has_value());
  }
  EXPECT_FALSE(decode_key("", false).has_value());
  // ESC and "c" are complete, so the break key is not held back even while more input may follow.
  const auto alt_c = decode_key(
      "\x1b"
      "c",
      true);
  ASSERT_TRUE(alt_c.has_value());
  EXPECT_EQ(alt_c->key, platform::kAltC);
}

}  // namespace

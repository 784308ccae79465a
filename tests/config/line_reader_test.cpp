#include "config/line_reader.h"

#include <gtest/gtest.h>

#include "codec/block_refill.h"
#include "support/run_fixture.h"

namespace {

using support::PlainRun;

struct Reading {
  std::vector<std::string> lines;
  std::vector<std::optional<std::string>> utf8;  // each line's UTF-8 spelling, if it had one
  std::vector<std::size_t> messages_before;      // messages shown when each line arrived
};

// Reads the whole file through one line reader, as READINI does.
Reading read_lines(PlainRun& r, const std::string& bytes) {
  r.fake.fs.put("KORVALIN.INI", bytes);
  auto file = std::move(*r.fake.fs.open_read("KORVALIN.INI"));
  config::LineReader reader(r.run, *file, bytes.size());
  Reading out;
  while (std::optional<config::Line> line = reader.READLINE()) {
    out.lines.push_back(line->text);
    out.utf8.push_back(line->utf8);
    out.messages_before.push_back(r.lines().size());
  }
  EXPECT_FALSE(reader.READLINE().has_value()) << "the end mark stays";
  return out;
}

std::vector<std::string> reads(std::initializer_list<int> sizes) {
  std::vector<std::string> out;
  for (int n : sizes) out.push_back("- Reading " + std::to_string(n) + " bytes from file");
  return out;
}

TEST(LineReader, LineEndsCtrlZByteOrderMarkAndUtf8) {
  struct Case {
    std::string bytes;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"", {}},
      {"A=1\r\nB=2\x1A", {"A=1", "B=2"}},
      {"A\r\n", {"A"}},          // no empty line after the last line end
      {"A\r\n\x1A", {"A", ""}},  // the Ctrl-Z after it makes one more, empty line
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A=1\nB=2\n", {"A=1", "B=2"}},                  // a bare line feed ends a line too
      {"A\nB\r\nC\n\r\nD", {"A", "B", "C", "", "D"}},  // mixed line ends
      {"A\rB\nC\r\r\nD", {"A\rB", "C\r", "D"}},        // only the CR right before LF is line end
      {"\n\n", {"", ""}},
      {"\r\n\x1A", {"", ""}},
      {"A\n\x1A", {"A", ""}},
      {"A\x1A"
       "B\r\nC",
       {"A\x1A"
        "B",
        "C"}},                     // Ctrl-Z in an ended line stays
      {"X\x1AY\x1A\x1A", {"XY"}},  // every Ctrl-Z leaves an unended last line
      {"A\r", {"A\r"}},
      {"\xEF\xBB\xBF[SETTINGS]\r\nA=1", {"[SETTINGS]", "A=1"}},
      {"\xEF\xBB\xBF", {}},
      // Only a mark at the very start is skipped; elsewhere it is a character without a glyph.
      {"\xEF\xBB\xBF\xEF\xBB\xBFX\n", {"?X"}},
      {"A\n\xEF\xBB\xBF", {"A", "?"}},
      {"\xEF\xBB", {"\xEF\xBB"}},  // too short for a mark, and no UTF-8 either
      // UTF-8 lines become code page 437, character by character.
      {"N=Zur\xC3\xBC"
       "ck zur \xC3\x9C"
       "bersicht\n",
       {"N=Zur\x81"
        "ck zur \x9A"
        "bersicht"}},
      {"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xC3\x9F\r\n", {"\xC9\xCD\xBB \xE1"}},
      {"\xE2\x98\xBA\xE2\x8C\x82\xC2\xA0\n", {"\x01\x7F\xFF"}},  // screen glyphs of controls
      {"\xE2\x82\xAC 5 \xF0\x9F\x98\x80\n", {"? 5 ?"}},          // no glyph for these
      // Code page 437 lines, and bytes that are no UTF-8, stay as they are.
      {"N=Zur\x81"
       "ck\n",
       {"N=Zur\x81"
        "ck"}},
      {"\xC3\xBC\xFF\n", {"\xC3\xBC\xFF"}},  // one bad byte keeps the whole line
      {"\xC0\xBC\n\xED\xA0\x80\n\xF4\x90\x80\x80\n\xE2\x82\n",
       {"\xC0\xBC", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}},  // overlong, surrogate,
                                                                       // too large, cut short
      {"\xC3\xBC\n\x81\n", {"\x81", "\x81"}},  // each line is judged on its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    PlainRun r;
    EXPECT_EQ(read_lines(r, c.bytes).lines, c.want);
    // The read messages count the bytes of the file.
    EXPECT_EQ(r.lines(), c.bytes.empty() ? reads({}) : reads({static_cast<int>(c.bytes.size())}));
  }
}

TEST(LineReader, AUtf8LineKeepsItsSpellingBesideItsCodePage437Form) {
  PlainRun r;
  const std::string lodz = "\xC5\x81\xC3\xB3\x64\xC5\xBA";  // Łódź
  // A mark, CR LF and Ctrl-Z are no part of either spelling; each line is judged on its own.
  const std::string mark = "\xEF\xBB\xBF";
  const Reading got = read_lines(r, mark + "FMAIL=Z\xC3\xBCrich\r\nCONCORD=" + lodz +
                                        "\r\nPLAIN=ascii\r\nOLD=Z\x81rich\r\n\xE2\x82\xAC\x1A");
  EXPECT_EQ(got.lines, (std::vector<std::string>{"FMAIL=Z\x81rich", "CONCORD=?\xA2\x64?",
                                                 "PLAIN=ascii", "OLD=Z\x81rich", "?"}));
  EXPECT_EQ(got.utf8,
            (std::vector<std::optional<std::string>>{"FMAIL=Z\xC3\xBCrich", "CONCORD=" + lodz,
                                                     std::nullopt, std::nullopt, "\xE2\x82\xAC"}));
}

// Notepad's "Unicode" files. The text in UTF-16 of either byte order, cut at every possible
// place by the reads: a long line makes the later reads start in the middle of a code unit and
// of a surrogate pair.
std::string utf16(std::u16string_view text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  }
  return out;
}

TEST(LineReader, Utf16FilesAreReadAsTheirCharacters) {
  for (const std::size_t pad : {0u, 1u, 2u, 3u, 16000u, 16001u, 24000u}) {
    for (const bool big_endian : {false, true}) {
      SCOPED_TRACE(std::to_string(pad) + (big_endian ? " big-endian" : " little-endian"));
      PlainRun r;
      const std::u16string long_line(pad, u'a');
      const Reading got = read_lines(
          r, utf16(u"FMAIL=Z\u00FCrich\r\n" + long_line + u"\r\n\U0001F600|\xD800|x\nEND",
                   big_endian));
      ASSERT_EQ(got.lines.size(), 4u);
      EXPECT_EQ(got.lines[0], "FMAIL=Z\x81rich");
      EXPECT_EQ(got.utf8[0], "FMAIL=Z\xC3\xBCrich");
      EXPECT_EQ(got.lines[1], std::string(pad, 'a'));
      EXPECT_EQ(got.lines[2], "?|?|x");  // a character beyond the code page; a lone surrogate
      EXPECT_EQ(got.utf8[2], "\xF0\x9F\x98\x80|\xEF\xBF\xBD|x");
      EXPECT_EQ(got.lines[3], "END");
    }
  }
}

TEST(LineReader, BareLineFeedSplitFromItsLineAcrossAReadIsFound) {
  PlainRun r;
  const std::string long_line(31997, 'a');
  // The first read ends with the line's last character, the next one starts with its line feed.
  const std::string bytes = "XY\n" + long_line + "\nEND";
  ASSERT_EQ(bytes[32000], '\n');

  EXPECT_EQ(read_lines(r, bytes).lines, (std::vector<std::string>{"XY", long_line, "END"}));
  EXPECT_EQ(r.lines(), reads({32000, 3, 1}));
}

TEST(LineReader, ByteOrderMarkLeavesTheFirstLineItsFullRoom) {
  PlainRun r;
  const std::string line(31999, 'a');
  EXPECT_EQ(read_lines(r, "\xEF\xBB\xBF" + line + "\nB").lines,
            (std::vector<std::string>{line, "B"}));
  EXPECT_EQ(r.lines(), reads({32000, 3, 1}));
}

TEST(LineReader, LargeFileIsReadInTwoReadsOnceTheFirstBlockIsUsedUp) {
  PlainRun r;
  std::string bytes;
  for (int i = 0; i < 4000; ++i) bytes += "LINE" + std::to_string(1000 + i) + "\r\n";  // 10 bytes
  ASSERT_EQ(bytes.size(), 40000u);

  const Reading got = read_lines(r, bytes);
  ASSERT_EQ(got.lines.size(), 4000u);
  EXPECT_EQ(got.lines.front(), "LINE1000");
  EXPECT_EQ(got.lines.back(), "LINE4999");
  EXPECT_EQ(got.messages_before[3199], 1u);  // last line of the first block
  EXPECT_EQ(got.messages_before[3200], 2u);
  EXPECT_EQ(r.lines(), reads({32000, 8000}));
  EXPECT_EQ(r.fake.fs.read_calls("KORVALIN.INI"), 2);
}

TEST(LineReader, LineEndSplitAcrossTwoReadsIsFound) {
  PlainRun r;
  const std::string long_line(31996, 'a');
  // The first read ends with the carriage return, the next one starts with the line feed.
  const std::string bytes = "X\r\n" + long_line + "\r\nEND";
  ASSERT_EQ(bytes[31999], '\r');

  EXPECT_EQ(read_lines(r, bytes).lines, (std::vector<std::string>{"X", long_line, "END"}));
  EXPECT_EQ(r.lines(), reads({32000, 3, 1}));
}

TEST(LineReader, LongestLineFitsAndOneMoreCharacterIsCorrupt) {
  {
    PlainRun r;  // a bare line feed takes one byte less than CR LF
    const std::string line(31999, 'a');
    EXPECT_EQ(read_lines(r, line + "\nB").lines, (std::vector<std::string>{line, "B"}));
  }
  {
    PlainRun r;
    const std::string line(32000, 'a');
    EXPECT_TRUE(read_lines(r, line + "\nB").lines.empty());
    std::vector<std::string> want = reads({32000});
    want.push_back("? End of line not found, current source file is corrupt, skipped");
    EXPECT_EQ(r.lines(), want);
  }
  {
    PlainRun r;
    const std::string line(31998, 'a');
    EXPECT_EQ(read_lines(r, line + "\r\nB").lines, (std::vector<std::string>{line, "B"}));
  }
  {
    PlainRun r;
    const std::string line(31999, 'a');
    // After the empty first line the refill leaves 31,999 characters and the carriage return,
    // which cannot tell yet whether it ends the line.
    EXPECT_EQ(read_lines(r, "\r\n" + line + "\r\nB").lines, std::vector<std::string>{""});
    std::vector<std::string> want = reads({32000, 2});
    want.push_back("? End of line not found, current source file is corrupt, skipped");
    EXPECT_EQ(r.lines(), want);
  }
}

TEST(LineReader, FullBufferWithoutLineEnd) {
  const std::string block(32000, 'a');
  {
    PlainRun r;  // more bytes follow: corrupt, nothing delivered, nothing more read
    EXPECT_TRUE(read_lines(r, block + "\r\nB=1\r\n").lines.empty());
    std::vector<std::string> want = reads({32000});
    want.push_back("? End of line not found, current source file is corrupt, skipped");
    EXPECT_EQ(r.lines(), want);
    EXPECT_EQ(r.fake.fs.read_calls("KORVALIN.INI"), 1);
  }
  {
    PlainRun r;  // nothing follows: it is the last line
    EXPECT_EQ(read_lines(r, block).lines, std::vector<std::string>{block});
    EXPECT_EQ(r.lines(), reads({32000}));
  }
}

TEST(LineReader, AnyFileIsReadInBoundedBlocksAndComesBackWhole) {
  PlainRun r;
  std::vector<std::string> want;
  std::string bytes;
  for (int i = 0; bytes.size() < 150000; ++i) {
    want.push_back(
        std::string(static_cast<std::size_t>(i * 37 % 997), static_cast<char>('a' + i % 26)));
    bytes += want.back() + "\r\n";
  }

  EXPECT_EQ(read_lines(r, bytes).lines, want);
  std::size_t total = 0;
  for (const std::string& message : r.lines()) {
    const std::size_t n = std::stoul(message.substr(std::string("- Reading ").size()));
    EXPECT_LE(n, codec::kBufferCapacity);
    total += n;
  }
  EXPECT_EQ(total, bytes.size());
}

TEST(LineReader, ShortReadEndsTheReadingAfterTheLinesAlreadyRead) {
  PlainRun r;
  std::string bytes;
  for (int i = 0; i < 4000; ++i) bytes += "LINE" + std::to_string(1000 + i) + "\r\n";
  r.fake.fs.put("KORVALIN.INI", bytes);
  r.fake.fs.cut_reads_after("KORVALIN.INI", 32000 + 7999);
  auto file = std::move(*r.fake.fs.open_read("KORVALIN.INI"));
  config::LineReader reader(r.run, *file, bytes.size());
  int lines = 0;

  while (reader.READLINE()) ++lines;
  EXPECT_TRUE(reader.failed());
  EXPECT_EQ(lines, 3200);
  std::vector<std::string> want = reads({32000, 8000});
  want.push_back("! Error while reading, exiting...");
  want.push_back("- Cause: the file got shorter while it was read");
  EXPECT_EQ(r.lines(), want);
}

}  // namespace

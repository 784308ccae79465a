/*
 * Checks how blocks of a file are read in behind what a buffer already holds, up to 32000 bytes in
 * all. Each test puts known bytes in the fake file system and has FILLBUF or codec::refill top up
 * a buffer while the caller's count of remaining bytes goes down. Buffer, count and messages are
 * compared together: a success moves all three, a failed read leaves buffer and count as they
 * were.
 */
#include "report/file_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "report/trace.h"
#include "support/run_fixture.h"

namespace {

using support::PlainRun;

// The letters a to w repeat every 23 bytes: index 22 is 'w', index 23 is 'a' again. Since 300,
// 31800 and 32000 are not multiples of 23, a block taken from the wrong place does not match.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

// The fixed buffer that a refill reads into in place, holding `bytes`; and what it holds.
void hold(codec::BlockBuffer& buffer, std::string_view bytes) {
  // Clearing first makes room() start at the front of the buffer; the copied bytes count as held
  // only after grow(). The bytes must fit, as nothing here checks it.
  buffer.clear();
  std::copy(bytes.begin(), bytes.end(), buffer.room().begin());
  buffer.grow(bytes.size());
}
std::string held(const codec::BlockBuffer& buffer) {
  return {reinterpret_cast<const char*>(buffer.held().data()), buffer.size()};
}

// The amount read is the smaller of the free room and the remaining count: a buffer of 3 leaves
// 32000 - 3 = 31997, while 100 held and 50 remaining gives 50. Only the case with nothing
// remaining returns false and says nothing; a full buffer with 10 remaining returns true and
// announces 0 bytes.
TEST(FileBlocks, AppendsWhatFitsOrWhatIsLeft) {
  struct Case {
    std::size_t buffer_size;
    std::uint64_t remaining;
    bool want_result;
    const char* want_message;  // null: none
    std::size_t want_read;
  };
  const Case cases[] = {
      {.buffer_size = 0,
       .remaining = 0,
       .want_result = false,
       .want_message = nullptr,
       .want_read = 0},
      {.buffer_size = 0,
       .remaining = 40000,
       .want_result = true,
       .want_message = "- Reading 32000 bytes from file",
       .want_read = 32000},
      {.buffer_size = 3,
       .remaining = 40000,
       .want_result = true,
       .want_message = "- Reading 31997 bytes from file",
       .want_read = 31997},
      {.buffer_size = 100,
       .remaining = 50,
       .want_result = true,
       .want_message = "- Reading 50 bytes from file",
       .want_read = 50},
      {.buffer_size = 32000,
       .remaining = 10,
       .want_result = true,
       .want_message = "- Reading 0 bytes from file",
       .want_read = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "buffer=" << c.buffer_size << " remaining=" << c.remaining);
    PlainRun r;
    const std::string file_bytes = pattern(40000);
    // 40000 bytes in every case, so with 50 remaining it is the count, not the end of the file,
    // that stops the read.
    r.fake.fs.put("FMAIL.AR", file_bytes);
    auto file = std::move(*r.fake.fs.open_read("FMAIL.AR"));
    codec::BlockBuffer block;
    hold(block, std::string(c.buffer_size, 'x'));
    std::uint64_t remaining = c.remaining;
    EXPECT_EQ(report::FileBlocks(r.run, *file).FILLBUF(block, remaining), c.want_result);
    EXPECT_EQ(held(block), std::string(c.buffer_size, 'x') + file_bytes.substr(0, c.want_read));
    EXPECT_EQ(remaining, c.remaining - c.want_read);
    if (c.want_message) {
      EXPECT_EQ(r.lines(), std::vector<std::string>{c.want_message});
    } else {
      EXPECT_TRUE(r.lines().empty());
    }
  }
}

TEST(FileBlocks, ShortReadLeavesBufferAndCountUnchanged) {
  PlainRun r;
  r.fake.fs.put("FMAIL.AR", pattern(1000));
  r.fake.fs.cut_reads_after("FMAIL.AR", 999);
  auto file = std::move(*r.fake.fs.open_read("FMAIL.AR"));
  std::uint64_t remaining = 1000;
  codec::BlockBuffer block;
  hold(block, "tail");
  EXPECT_FALSE(report::FileBlocks(r.run, *file).FILLBUF(block, remaining));
  EXPECT_EQ(held(block), "tail");
  EXPECT_EQ(remaining, 1000u);
  EXPECT_EQ(r.lines(),
            (std::vector<std::string>{"- Reading 1000 bytes from file", "? Error while reading"}));
}

TEST(FileBlocks, KeepsWhyAReadCameShort) {
  PlainRun r;
  r.fake.fs.put("FMAIL.AR", pattern(1000));
  r.fake.faults.fail(support::FaultyFileSystem::Call::kRead, "FMAIL.AR");
  r.fake.fs.put("CUT.AR", pattern(1000));
  r.fake.fs.cut_reads_after("CUT.AR", 999);
  std::string buffer;
  // Shared by both refills below, so the check at the end covers the two of them. Both give
  // kCameShort, and only why() tells them apart.
  std::uint64_t remaining = 1000;

  auto refused = std::move(*r.fake.faults.open_read("FMAIL.AR"));
  report::FileBlocks refused_blocks(r.run, *refused);
  EXPECT_EQ(codec::refill(refused_blocks, buffer, remaining), codec::Refill::kCameShort);
  EXPECT_EQ(platform::cause_text(refused_blocks.why()),
            platform::cause_text(support::FaultyFileSystem::kIoError));

  // A file that ends early was not refused by the system: the reason is the tool's own.
  auto cut = std::move(*r.fake.fs.open_read("CUT.AR"));
  report::FileBlocks cut_blocks(r.run, *cut);
  EXPECT_EQ(codec::refill(cut_blocks, buffer, remaining), codec::Refill::kCameShort);
  EXPECT_STREQ(cut_blocks.why().reason, "the file got shorter while it was read");
  EXPECT_EQ(remaining, 1000u);
}

// The error report quotes the routine that was running; a failure while a block is read or
// announced (a break key at the message) must find FILLBUF on the chain.
TEST(FileBlocks, ReadsAndAnnouncesInsideTheFillbufFrame) {
  // Takes the chain at the moment a message arrives; asked after FILLBUF has returned, its frame
  // would be gone.
  struct ChainMessages : report::Messages {
    std::vector<report::FrameRecord> chain;
    void STDOUT(std::string_view) override { chain = report::current_chain(); }
  } out;
  PlainRun r;
  r.fake.fs.put("FMAIL.AR", pattern(10));
  auto file = std::move(*r.fake.fs.open_read("FMAIL.AR"));
  codec::BlockBuffer buffer;
  std::uint64_t remaining = 10;
  ASSERT_TRUE(report::FileBlocks(out, *file).FILLBUF(buffer, remaining));
  ASSERT_FALSE(out.chain.empty());
  EXPECT_EQ(out.chain.front().name, "FILLBUF");
}

TEST(FileBlocks, CallerDroppingConsumedBytesWalksTheWholeFileInBoundedBlocks) {
  PlainRun r;
  const std::string file_bytes = pattern(70001);
  r.fake.fs.put("FMAIL.AR", file_bytes);
  auto file = std::move(*r.fake.fs.open_read("FMAIL.AR"));
  // 32000 bytes hold 106 records and a tail of 200, so the next read has room for 31800; after the
  // second block 70001 - 63800 = 6201 are left. The FileBlocks object is new on each pass, so the
  // place in the file is kept by the open file.
  codec::BlockBuffer buffer;
  std::uint64_t remaining = file_bytes.size();
  std::string seen;
  // Consume 300-byte records, keeping the unconsumed tail in front as the area reader does.
  while (report::FileBlocks(r.run, *file).FILLBUF(buffer, remaining)) {
    EXPECT_LE(buffer.size(), codec::kBufferCapacity);
    const std::size_t whole = buffer.size() / 300 * 300;
    seen += held(buffer).substr(0, whole);
    buffer.drop_front(whole);
  }
  // The last block leaves 6401 - 6300 = 101 bytes, less than a record, which the loop did not
  // consume.
  seen += held(buffer);
  EXPECT_EQ(seen, file_bytes);
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"- Reading 32000 bytes from file",
                                                 "- Reading 31800 bytes from file",
                                                 "- Reading 6201 bytes from file"}));
}

}  // namespace

#include "fmail/record_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fmail_builder.h"
#include "support/run_fixture.h"

namespace {

using support::FmailAreaFile;

const std::string kFile = "FM/FMAIL.AR";

// `count` records of `record_size` bytes, record k holding the tag "AREAk" at offset 4.
std::string records(int count, std::uint16_t record_size) {
  FmailAreaFile ar;
  ar.record_size = record_size;
  for (int k = 1; k <= count; ++k) {
    support::FmailArea a;
    a.tag = "AREA" + std::to_string(k);
    ar.areas.push_back(a);
  }
  return ar.bytes();
}

// Reads `count` records of `record_size` bytes from `bytes`, and shows each one's tag and size
// among the cursor's own messages, so that the lines tell which read each record came after.
struct CursorRun {
  support::PlainRun r;
  std::vector<std::size_t> sizes;
  bool failed = false;

  CursorRun(const std::string& bytes, int count, std::uint64_t record_size,
            std::optional<support::FaultyFileSystem::Call> fails = {}) {
    r.fake.fs.put(kFile, bytes);
    if (fails) r.fake.faults.fail(*fails, kFile);
    auto file = std::move(*r.fake.faults.open_read(kFile));
    fmail::RecordCursor cursor(r.run, *file, bytes.size(), 50);
    if (!cursor.start()) {
      failed = true;
      return;
    }
    for (int k = 1; k <= count; ++k) {
      const std::optional<codec::Bytes> record = cursor.next(record_size);
      if (!record) {
        failed = true;
        return;
      }
      sizes.push_back(record->size());
      if (!record->empty()) r.run.STDOUT("record " + codec::text_field(*record, 4, 51));
    }
  }
};

std::string record(int k) { return "record AREA" + std::to_string(k); }

TEST(RecordCursor, RecordEndingAtTheBufferEndIsRefilledOnlyWhenBytesRemain) {
  // 30 records of 1,065 bytes end exactly at byte 32,000 of the file.
  for (const int count : {30, 31}) {
    SCOPED_TRACE(count);
    const CursorRun c(records(count, 1065), count, 1065);
    std::vector<std::string> want = {"- Reading 32000 bytes from file"};
    for (int k = 1; k <= count; ++k) {
      if (k == 30 && count == 31) want.push_back("- Reading 1065 bytes from file");
      want.push_back(record(k));
    }
    EXPECT_EQ(c.r.lines(), want);
    EXPECT_EQ(c.sizes, std::vector<std::size_t>(static_cast<std::size_t>(count), 1065));
  }
}

TEST(RecordCursor, RecordsLargerThanTheBufferAreReadFromTheirOwnOffsets) {
  // A record yields what the buffer holds of it; the bytes between are skipped in the file.
  const CursorRun c(records(3, 40000), 3, 40000);
  EXPECT_EQ(c.r.lines(), (std::vector<std::string>{"- Reading 32000 bytes from file",
                                                   "- Reading 50 bytes from file", record(1),
                                                   "- Reading 32000 bytes from file", record(2),
                                                   "- Reading 32000 bytes from file", record(3)}));
  EXPECT_FALSE(c.failed);
}

TEST(RecordCursor, RecordsPastTheEndOfTheFileAreCutShortOrEmpty) {
  std::string bytes = records(2, 65535);
  bytes.resize(50 + 65535 + 1000);  // the second record ends after its first 1,000 bytes
  const CursorRun c(bytes, 5, 65535);
  EXPECT_FALSE(c.failed);
  EXPECT_EQ(c.sizes, (std::vector<std::size_t>{32000, 1000, 0, 0, 0}));
  const auto& lines = c.r.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), record(1)), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), record(2)), 1);
}

TEST(RecordCursor, AnEmptyFileIsNotRead) {
  support::PlainRun r;
  r.fake.fs.put(kFile, "");
  auto file = std::move(*r.fake.faults.open_read(kFile));
  fmail::RecordCursor cursor(r.run, *file, 0, 50);
  const std::optional<codec::Bytes> start = cursor.start();
  ASSERT_TRUE(start);
  EXPECT_TRUE(start->empty());
  const std::optional<codec::Bytes> first = cursor.next(1024);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->empty());
  EXPECT_TRUE(r.lines().empty());
  EXPECT_EQ(r.fake.fs.read_calls(kFile), 0);
}

TEST(RecordCursor, AFailedSeekIsAReadErrorWithItsCause) {
  const CursorRun c(records(3, 40000), 3, 40000, support::FaultyFileSystem::Call::kSeek);
  EXPECT_TRUE(c.failed);
  EXPECT_EQ(c.r.lines(),
            (std::vector<std::string>{
                "- Reading 32000 bytes from file", "- Reading 50 bytes from file", record(1),
                "? Error while reading",
                "- Cause: " + platform::cause_text(support::FaultyFileSystem::kIoError)}));
}

}  // namespace

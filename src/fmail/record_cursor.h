#pragma once
// The records of a file of equal-sized records behind a header, read through one buffer of at
// most 32,000 bytes, so that a file of any number of records is read in bounded memory.
#include <cstdint>
#include <optional>
#include <string>

#include "codec/block_refill.h"
#include "codec/fields.h"
#include "platform/file_system.h"
#include "report/file_blocks.h"
#include "report/messages.h"

namespace fmail {

// Each record is cut out of the buffer in place. Before a record that reaches the end of the
// buffer (or ends exactly there) the consumed part is dropped and the buffer refilled, while the
// file has bytes left; a record that begins past the buffer (records larger than the buffer) is
// reached by a seek, so every record comes from its own offset. Every read is announced
// ("- Reading N bytes from file"); a failed one is reported ("? Error while reading", then its
// "- Cause: " line).
class RecordCursor {
 public:
  // Over `file`, which holds `size_bytes` bytes; the first record begins at `first_record`.
  RecordCursor(report::Messages& out, platform::File& file, std::uint64_t size_bytes,
               std::uint64_t first_record);

  // The first read: the file's first min(size, 32,000) bytes (none of an empty file), for the
  // header. Nullopt once a failed read has been reported.
  std::optional<codec::Bytes> start();
  // The next record of `record_size` bytes, as far as the file holds it (cut short or empty at
  // its end). Nullopt once a failed read or seek has been reported. Valid until the next call.
  std::optional<codec::Bytes> next(std::uint64_t record_size);

 private:
  codec::Bytes held(std::uint64_t from, std::uint64_t size) const;
  bool refill_at(std::uint64_t record_size);
  // FILLBUF; a failed read is followed by its cause.
  bool fill();

  report::Messages& out_;
  platform::File& file_;
  report::FileBlocks blocks_;
  std::uint64_t size_bytes_;
  std::uint64_t remaining_;  // bytes of the file not read yet
  std::uint64_t pos_;        // where the next record begins, from the start of the buffer
  codec::BlockBuffer buffer_;
};

}  // namespace fmail

#include "fmail/record_cursor.h"

#include <algorithm>

#include "report/trace.h"

namespace fmail {

RecordCursor::RecordCursor(report::Messages& out, platform::File& file, std::uint64_t size_bytes,
                           std::uint64_t first_record)
    : out_(out),
      file_(file),
      blocks_(out, file),
      size_bytes_(size_bytes),
      remaining_(size_bytes),
      pos_(first_record) {}

codec::Bytes RecordCursor::held(std::uint64_t from, std::uint64_t size) const {
  const codec::Bytes all = buffer_.held();
  if (from >= all.size()) return {};
  const auto at = static_cast<std::size_t>(from);
  return all.subspan(at, static_cast<std::size_t>(std::min<std::uint64_t>(size, all.size() - at)));
}

std::optional<codec::Bytes> RecordCursor::start() {
  KV_LINE();
  if (remaining_ != 0 && !fill()) return std::nullopt;
  return held(0, buffer_.size());
}

bool RecordCursor::fill() {
  if (blocks_.FILLBUF(buffer_, remaining_)) return true;
  out_.say_cause(blocks_.why());
  return false;
}

bool RecordCursor::refill_at(std::uint64_t record_size) {
  if (pos_ + record_size < buffer_.size() || remaining_ == 0) return true;
  if (pos_ > buffer_.size()) {
    // The bytes in between are never looked at: they are skipped in the file.
    const std::uint64_t gap = std::min<std::uint64_t>(pos_ - buffer_.size(), remaining_);
    remaining_ -= gap;
    KV_LINE();
    if (const platform::Status moved = file_.seek(size_bytes_ - remaining_); !moved) {
      out_.STDOUT("? Error while reading");
      out_.say_cause(moved.error());
      return false;
    }
    buffer_.clear();
  } else {
    buffer_.drop_front(static_cast<std::size_t>(pos_));
  }
  pos_ = 0;
  KV_LINE();
  return remaining_ == 0 || fill();
}

std::optional<codec::Bytes> RecordCursor::next(std::uint64_t record_size) {
  if (!refill_at(record_size)) return std::nullopt;
  const codec::Bytes record = held(pos_, record_size);
  pos_ += record_size;
  return record;
}

}  // namespace fmail

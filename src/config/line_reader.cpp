#include "config/line_reader.h"

#include <string>

#include "base/cp437.h"
#include "codec/block_refill.h"
#include "report/file_blocks.h"
#include "report/trace.h"

namespace config {
namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kCtrlZ = '\x1A';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Lines written by an editor in UTF-8 are taken in code page 437, like every other text.
Line as_cp437(std::string line) {
  if (std::optional<std::string> converted = base::utf8_to_cp437(line))
    return {std::move(*converted), std::move(line)};
  return {std::move(line), std::nullopt};
}

}  // namespace

LineReader::LineReader(report::Messages& out, platform::File& file, std::uint64_t size_bytes)
    : out_(out), file_(file), unread_bytes_(size_bytes) {}

std::optional<Line> LineReader::READLINE() {
  KV_ROUTINE("READLINE");
  std::size_t search_from = read_at_;
  for (;;) {
    const std::size_t end = buffer_.find(kLineFeed, search_from);
    if (end != std::string::npos) {
      // A carriage return right before the line feed belongs to the line end.
      const std::size_t cut = end > read_at_ && buffer_[end - 1] == kCarriageReturn ? end - 1 : end;
      std::string line = buffer_.substr(read_at_, cut - read_at_);
      read_at_ = end + 1;
      return as_cp437(std::move(line));
    }
    if (unread_bytes_ == 0) {
      if (read_at_ >= buffer_.size()) return std::nullopt;
      std::string line = buffer_.substr(read_at_);
      std::erase(line, kCtrlZ);
      read_at_ = buffer_.size();
      return as_cp437(std::move(line));
    }
    if (read_at_ == 0 && buffer_.size() >= codec::kBufferCapacity) {
      KV_LINE();
      out_.STDOUT("? End of line not found, current source file is corrupt, skipped");
      // Nothing more of this file is delivered.
      read_at_ = buffer_.size();
      unread_bytes_ = 0;
      return std::nullopt;
    }
    buffer_.erase(0, read_at_);
    read_at_ = 0;
    // The tail holds no line feed; only the new bytes are searched.
    search_from = buffer_.size();
    KV_LINE();
    if (!FILLBUFFER()) {
      failed_ = true;
      return std::nullopt;
    }
    if (at_file_start_) {
      at_file_start_ = false;
      // A byte-order mark (Windows editors write one) is no part of the first line.
      if (buffer_.starts_with(kByteOrderMark)) read_at_ = search_from = kByteOrderMark.size();
    }
  }
}

bool LineReader::FILLBUFFER() {
  KV_ROUTINE("FILLBUFFER");
  report::FileBlocks blocks(out_, file_);
  if (codec::refill(blocks, buffer_, unread_bytes_) != codec::Refill::kCameShort) return true;
  KV_LINE();
  out_.STDOUT("! Error while reading, exiting...");
  out_.say_cause(blocks.why());
  return false;
}

}  // namespace config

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
constexpr std::string_view kUtf16LittleEndian = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndian = "\xFE\xFF";

// Lines written by an editor in UTF-8 are taken in code page 437, like every other text.
Line as_cp437(std::string line) {
  if (std::optional<std::string> converted = base::utf8_to_cp437(line))
    return {std::move(*converted), std::move(line)};
  return {std::move(line), std::nullopt};
}

}  // namespace

// UTF-16 as it arrives in parts: a byte or a high surrogate at the end of one part waits for the
// next. A surrogate without its partner becomes U+FFFD, which code page 437 shows as "?".
struct LineReader::Utf16 {
  bool big_endian = false;
  std::string carry;
  char32_t high = 0;

  std::string to_utf8(std::string_view bytes) {
    carry.append(bytes);
    std::string out;
    std::size_t at = 0;
    for (; at + 1 < carry.size(); at += 2) {
      const auto first = static_cast<unsigned char>(carry[at]);
      const auto second = static_cast<unsigned char>(carry[at + 1]);
      const char32_t unit = big_endian ? (first << 8 | second) : (second << 8 | first);
      if (high != 0) {
        const char32_t lead = high;
        high = 0;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
          append(out, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
          continue;
        }
        append(out, 0xFFFD);
      }
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        high = unit;
      } else {
        append(out, unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
      }
    }
    carry.erase(0, at);
    return out;
  }

  static void append(std::string& out, char32_t code) {
    if (code < 0x10000) return base::append_utf8(out, code);
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
};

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
    const std::size_t before = buffer_.size();
    if (!FILLBUFFER()) {
      failed_ = true;
      return std::nullopt;
    }
    if (at_file_start_) {
      at_file_start_ = false;
      // A byte-order mark (Windows editors write one) is no part of the first line.
      if (buffer_.starts_with(kByteOrderMark)) read_at_ = search_from = kByteOrderMark.size();
      if (buffer_.starts_with(kUtf16LittleEndian) || buffer_.starts_with(kUtf16BigEndian)) {
        utf16_ = std::make_shared<Utf16>();
        utf16_->big_endian = buffer_.starts_with(kUtf16BigEndian);
        buffer_.erase(0, kUtf16LittleEndian.size());
      }
    }
    if (utf16_) buffer_.replace(before, std::string::npos, utf16_->to_utf8(buffer_.substr(before)));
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

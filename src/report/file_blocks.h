#pragma once
// An open input file as the source of the buffered refill: every read is announced through the
// messages, and the system's reason for a read that came short is kept for the caller's cause.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "codec/block_refill.h"
#include "platform/file_system.h"
#include "report/messages.h"

namespace report {

class FileBlocks final : public codec::BlockSource {
 public:
  FileBlocks(Messages& out, platform::File& file) : out_(out), file_(file) {}

  void say(std::string_view message) override;
  bool read(std::span<std::uint8_t> into) override;

  // Why the last read came short: the system's refusal, or the file's early end.
  const platform::FsError& why() const { return why_; }

  // codec::FILLBUF from this file, in a frame of its own that the error report names.
  bool FILLBUF(codec::BlockBuffer& buffer, std::uint64_t& remaining);

 private:
  Messages& out_;
  platform::File& file_;
  platform::FsError why_{};
};

}  // namespace report

/*
 * Hands itself to codec::FILLBUF as the block source, whose messages then go to out_ and whose
 * bytes come from file_.
 */
#include "report/file_blocks.h"

#include "report/trace.h"

namespace report {

void FileBlocks::say(std::string_view message) {
  KV_LINE();
  out_.STDOUT(message);
}

bool FileBlocks::read(std::span<std::uint8_t> into) {
  KV_LINE();
  const auto arrived = file_.read(into);
  if (arrived && *arrived >= into.size()) return true;
  // A short count carries no system error, so one is made here; a full read leaves why_ untouched.
  why_ = arrived ? platform::FsError(platform::FsError::Kind::kOther, 0, {},
                                     "the file got shorter while it was read")
                 : arrived.error();
  return false;
}

bool FileBlocks::FILLBUF(codec::BlockBuffer& buffer, std::uint64_t& remaining) {
  KV_ROUTINE("FILLBUF");
  return codec::FILLBUF(*this, buffer, remaining);
}

}  // namespace report

/*
 * Gathers small pieces in pending_, flushing them before a large piece goes out directly so the
 * order holds; after one failed write nothing more is passed on.
 */
#include "platform/console/gathered_output.h"

namespace platform {

void GatheredOutput::add(std::string_view bytes) {
  if (broken_) return;
  if (pending_.size() + bytes.size() > kBlock) flush();
  if (bytes.size() >= kBlock) {
    write_out(bytes);
  } else {
    pending_ += bytes;
  }
}

void GatheredOutput::flush() {
  if (pending_.empty()) return;
  write_out(pending_);
  pending_.clear();
}

void GatheredOutput::write_out(std::string_view bytes) {
  if (!broken_ && !write_out_(bytes)) broken_ = true;
}

}  // namespace platform

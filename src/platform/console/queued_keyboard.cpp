/*
 * Answers a break request with Ctrl-C ahead of the queued keys. take and wait both go through
 * peek, which reads what has arrived before it looks at the queue.
 */
#include "platform/console/queued_keyboard.h"

#include <algorithm>
#include <chrono>

namespace platform {

std::optional<int> QueuedKeyboard::peek() {
  if (break_requested()) return kCtrlC;
  read_available();
  if (keys_.empty()) return std::nullopt;
  return keys_.front();
}

std::optional<int> QueuedKeyboard::take() {
  const auto key = peek();
  // Under a break the answer was Ctrl-C, not the front key, so that key stays queued.
  if (key && !keys_.empty() && !break_requested()) keys_.pop_front();
  return key;
}

bool QueuedKeyboard::wait(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    if (peek()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Checked after peek, so a timeout of zero still looks once.
    if (left <= 0) return false;
    // Rounded up, so the loop does not spin through the last fraction of a millisecond.
    if (!wait_for_input(static_cast<int>(left) + 1)) return false;
  }
}

std::optional<int> PlainKeyboard::peek() {
  if (break_requested_()) return kCtrlC;
  return std::nullopt;
}

}  // namespace platform

/*
 * Serves keys from the front of a queue, with a pending break reported ahead of them as kCtrlC.
 */
#include "platform/queued_keyboard.h"

namespace platform {

std::optional<int> QueuedKeyboard::peek() {
  if (break_requested()) return kCtrlC;
  read_available();
  if (keys_.empty()) return std::nullopt;
  return keys_.front();
}

std::optional<int> QueuedKeyboard::take() {
  const auto key = peek();
  // A break's kCtrlC was not queued, so popping here would lose a waiting key.
  if (key && !keys_.empty() && !break_requested()) keys_.pop_front();
  return key;
}

std::optional<int> PlainKeyboard::peek() {
  if (break_requested_()) return kCtrlC;
  return std::nullopt;
}

}  // namespace platform

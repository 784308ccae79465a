/*
 * Moves test time and key presses forward without real waiting: an empty wait advances the shared
 * clock, and each peek counts scheduled keys down.
 */
#include "support/fake_system.h"

namespace support {

void FakeClock::advance(double seconds) {
  seconds_ += seconds;
  // Loops because one step may span several days; a day that ends on 31 December 1997 leads to 1
  // January 1998.
  while (seconds_ >= 86400) {
    seconds_ -= 86400;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (date_.year % 4 == 0 && date_.year % 100 != 0) || date_.year % 400 == 0;
    const int days = kDays[date_.month - 1] + (date_.month == 2 && leap ? 1 : 0);
    date_.weekday = (date_.weekday + 1) % 7;
    if (++date_.day > days) {
      date_.day = 1;
      if (++date_.month > 12) {
        date_.month = 1;
        ++date_.year;
      }
    }
  }
}

void FakeKeyboard::tick() {
  for (auto it = scheduled_.begin(); it != scheduled_.end();) {
    // A key scheduled with 1 is delivered by the very next peek, which ticks before it looks.
    if (--it->first <= 0) {
      pending_.push_back(it->second);
      it = scheduled_.erase(it);
    } else {
      ++it;
    }
  }
}

std::optional<int> FakeKeyboard::peek() {
  tick();
  if (pending_.empty()) return std::nullopt;
  return pending_.front();
}

std::optional<int> FakeKeyboard::take() {
  if (pending_.empty()) return std::nullopt;
  const int key = pending_.front();
  pending_.pop_front();
  return key;
}

bool FakeKeyboard::wait(int timeout_ms) {
  ++waits_;
  if (!pending_.empty()) return true;
  clock_.advance(timeout_ms / 1000.0);
  waited_seconds_ += timeout_ms / 1000.0;
  return false;
}

}  // namespace support

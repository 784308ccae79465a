#pragma once
// The real keyboard: keys read from the terminal in raw mode, and termination signals, which
// are reported as a pending Ctrl-C so that the run ends through its break path.
#include <deque>
#include <string>

#include "platform/posix/console_guard.h"
#include "platform/keyboard.h"

namespace platform {

// Terminal mode. A termination signal makes Ctrl-C pending for good: peek, take and wait
// report it from then on, and discard keeps it.
class TtyKeyboard : public Keyboard {
 public:
  // `fd`: the terminal the keys come from (the guard has put it in raw mode), -1 when there is
  // none; then only signals arrive and wait() just sleeps.
  TtyKeyboard(int fd, const ConsoleGuard& guard) : fd_(fd), guard_(guard) {}

  std::optional<int> peek() override;
  std::optional<int> take() override;
  void discard() override;
  // Returns early when a key arrives or a termination signal does.
  bool wait(int timeout_ms) override;

 private:
  void read_available();
  void read_bytes();
  void decode(bool more_may_follow);

  int fd_;
  const ConsoleGuard& guard_;
  std::string bytes_;     // read but not yet a whole key
  std::deque<int> keys_;  // decoded, not yet taken
  bool closed_ = false;   // the terminal hung up
};

// Plain mode: no keys ever; a termination signal is a pending Ctrl-C.
class PlainKeyboard : public Keyboard {
 public:
  explicit PlainKeyboard(const ConsoleGuard& guard) : guard_(guard) {}

  std::optional<int> peek() override;
  std::optional<int> take() override { return peek(); }
  void discard() override {}
  bool wait(int) override { return guard_.break_requested(); }  // never waits

 private:
  const ConsoleGuard& guard_;
};

}  // namespace platform

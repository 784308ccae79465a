#pragma once
// The real keyboard: keys read from the terminal in raw mode, and termination signals, which
// are reported as a pending Ctrl-C so that the run ends through its break path.
#include <string>

#include "platform/console/queued_keyboard.h"
#include "platform/posix/console_guard.h"

namespace platform {

// Terminal mode; a termination signal is the break request.
class TtyKeyboard : public QueuedKeyboard {
 public:
  // `fd`: the terminal the keys come from (the guard has put it in raw mode), -1 when there is
  // none; then only signals arrive and wait() just sleeps.
  TtyKeyboard(int fd, const ConsoleGuard& guard) : fd_(fd), guard_(guard) {}

  void discard() override;

 private:
  bool break_requested() const override { return guard_.break_requested(); }
  void read_available() override;
  bool wait_for_input(int timeout_ms) override;
  void read_bytes();
  void decode(bool more_may_follow);

  int fd_;
  const ConsoleGuard& guard_;
  std::string bytes_;    // read but not yet a whole key
  bool closed_ = false;  // the terminal hung up
};

}  // namespace platform

#pragma once
// The console of the host, as the tool's Terminal and Keyboard. Terminal mode when standard
// output is a terminal; plain mode otherwise (batch jobs, cron, pipes, CI).
#include <memory>

#include "platform/keyboard.h"
#include "platform/posix/console_guard.h"
#include "platform/terminal.h"

namespace platform {

class HostConsole {
 public:
  // Terminal mode switches the keyboard terminal (standard input, or the controlling terminal
  // when standard input is redirected) to raw input. Both modes turn SIGINT, SIGTERM and SIGHUP
  // into a pending Ctrl-C. One console per process at a time.
  HostConsole();
  // Puts the terminal back exactly as it was found: settings, colours, visible cursor.
  ~HostConsole();
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  Terminal& terminal() { return *terminal_; }
  Keyboard& keyboard() { return *keyboard_; }
  bool plain() const { return terminal_->plain(); }

 private:
  class KeyboardFd {
   public:
    explicit KeyboardFd(bool terminal_mode);
    ~KeyboardFd();
    KeyboardFd(const KeyboardFd&) = delete;
    KeyboardFd& operator=(const KeyboardFd&) = delete;
    int get() const { return fd_; }

   private:
    int fd_ = -1;
    bool owned_ = false;
  };

  // Declared in the order of set-up; torn down in reverse, the guard restoring the terminal
  // after the last paint and before the descriptor closes.
  KeyboardFd keyboard_fd_;
  ConsoleGuard guard_;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<Keyboard> keyboard_;
};

}  // namespace platform

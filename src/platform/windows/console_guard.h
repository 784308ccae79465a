#pragma once
// The process-wide side of the real console: raw keyboard input, VT output, and the console's
// break events (Ctrl-C, Ctrl-Break, closing the window) turned into a pending break key. The
// console is put back on every way out: the guard's end, exit(), abort() and a crash.
#include "platform/windows/console_api.h"

namespace platform {

enum class ConsoleEvent { kBreak, kClose };

class ConsoleGuard {
 public:
  // `keyboard`: switch the console input to raw input. `screen`: switch the output to VT
  // processing, and at the end reset its colours and put the cursor back as it was. One guard
  // at a time; `api` must outlive it.
  ConsoleGuard(ConsoleApi& api, bool keyboard, bool screen);
  ~ConsoleGuard();  // the console back as it was found, break events back to the default
  ConsoleGuard(const ConsoleGuard&) = delete;
  ConsoleGuard& operator=(const ConsoleGuard&) = delete;

  bool raw() const;  // raw input is on
  bool vt() const;   // the output interprets VT sequences
  bool break_requested() const;
  void* wake_event() const;  // HANDLE, set when a break event arrives

  // Puts back every mode changed; safe more than once, and from the thread of a console event.
  static void restore();
  // A console event: the first break makes a break key pending (true: handled). A second one,
  // or the window closing, restores the console and lets the default handling end the process.
  static bool on_event(ConsoleEvent event);
};

}  // namespace platform

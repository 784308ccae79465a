#pragma once
// The process-wide side of the real console: raw keyboard input on the terminal and the
// signal handlers that turn termination requests into a break key and put the terminal back
// on every way out, also when the process is killed by a signal.
#include <csignal>

namespace platform {

// A termination signal has arrived since the guard was made. Calls that a signal interrupts
// (break signals do not restart them) give up then instead of waiting on: a run blocked on a
// pipe nobody reads must still end when asked once.
bool break_signal_arrived();

class ConsoleGuard {
 public:
  // `keyboard_fd`: the terminal to switch to raw input (no line editing, no echo, no signal
  // keys, so Ctrl-C arrives as key 3), or -1 for none. `screen_reset`: whether the terminal on
  // standard output gets its colours reset and its cursor shown again at the end. SIGINT,
  // SIGTERM and SIGHUP set the break flag and interrupt a blocked read or write (a second one
  // ends the process the default way);
  // other fatal signals restore the terminal and go on to their previous handling. Signals that
  // were ignored when the process started stay ignored. One guard at a time.
  ConsoleGuard(int keyboard_fd, bool screen_reset);
  ~ConsoleGuard();  // the terminal back as it was found, the previous signal handlers back
  ConsoleGuard(const ConsoleGuard&) = delete;
  ConsoleGuard& operator=(const ConsoleGuard&) = delete;

  bool raw() const;              // raw input is on
  bool break_requested() const;  // a termination signal arrived
  int wake_fd() const;           // becomes readable when a termination signal arrives
  void drain_wake() const;       // empties wake_fd
};

}  // namespace platform

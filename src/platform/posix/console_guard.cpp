#include "platform/posix/console_guard.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/error.h"

namespace platform {
namespace {

constexpr int kBreakSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Signals whose default action ends the process; the terminal is put back first.
constexpr int kFatalSignals[] = {SIGQUIT, SIGILL,  SIGABRT, SIGBUS,  SIGFPE, SIGSEGV,
                                 SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGSYS};
constexpr char kScreenReset[] = "\x1b[0m\x1b[?25h";

// Everything here is read by signal handlers, so it lives in plain globals and is only
// touched through async-signal-safe calls.
volatile std::sig_atomic_t g_active = 0;
volatile std::sig_atomic_t g_raw = 0;
volatile std::sig_atomic_t g_reset_pending = 0;
volatile std::sig_atomic_t g_break = 0;
int g_keyboard_fd = -1;
termios g_saved{};
int g_wake[2] = {-1, -1};
struct sigaction g_previous[NSIG];
bool g_installed[NSIG] = {};
bool g_atexit_registered = false;
struct sigaction g_previous_xfsz {};
bool g_xfsz_changed = false;

// Safe to call from a signal handler and more than once.
void restore_terminal() {
  const int saved_errno = errno;
  if (g_raw) {
    g_raw = 0;
    tcsetattr(g_keyboard_fd, TCSANOW, &g_saved);
  }
  if (g_reset_pending) {
    g_reset_pending = 0;
    [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, kScreenReset, sizeof kScreenReset - 1);
  }
  errno = saved_errno;
}

void on_break_signal(int sig) {
  if (g_break) {
    // Asked twice: the run is not ending on its own, so end it the way the signal means.
    restore_terminal();
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  g_break = 1;
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_wake[1], &byte, 1);
  errno = saved_errno;
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
  restore_terminal();
  sigaction(sig, &g_previous[sig], nullptr);
  // A signal sent by kill() or raise() is sent again to reach the previous handling; a fault
  // recurs by itself when the faulting instruction runs again.
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

void at_process_exit() {
  if (g_active) restore_terminal();
}

void install(int sig, bool fatal) {
  struct sigaction previous {};
  if (sigaction(sig, nullptr, &previous) != 0) return;
  if (previous.sa_handler == SIG_IGN && !(previous.sa_flags & SA_SIGINFO)) return;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  if (fatal) {
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO;
  } else {
    // No SA_RESTART: a read or write blocked at that moment returns EINTR, so the run notices.
    action.sa_handler = on_break_signal;
    action.sa_flags = 0;
  }
  if (sigaction(sig, &action, &g_previous[sig]) == 0) g_installed[sig] = true;
}

// The break signals are caught from the program's first instant, before main: one that arrives
// before the console is set up is kept, and the run ends at its first message as for any break.
// A break signal blocked by whoever started the program is unblocked, or it could never end the
// run. The guard takes the handling over and puts it back.
bool catch_break_signals_at_start() {
  sigset_t breaks;
  sigemptyset(&breaks);
  for (const int sig : kBreakSignals) {
    struct sigaction previous {};
    if (sigaction(sig, nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN && !(previous.sa_flags & SA_SIGINFO)) continue;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_break_signal;
    action.sa_flags = 0;
    if (sigaction(sig, &action, nullptr) == 0) sigaddset(&breaks, sig);
  }
  return sigprocmask(SIG_UNBLOCK, &breaks, nullptr) == 0;
}
[[maybe_unused]] const bool g_caught_at_start = catch_break_signals_at_start();

}  // namespace

ConsoleGuard::ConsoleGuard(int keyboard_fd, bool screen_reset) {
  if (g_active)
    throw base::Error("a second console guard", base::GenCode::kInternal, "ConsoleGuard");
  if (pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0)
    throw base::Error(std::strerror(errno), base::GenCode::kInternal, "pipe2", errno);
  // Not cleared: a break that came before the guard still counts.
  g_keyboard_fd = keyboard_fd;
  if (keyboard_fd >= 0 && tcgetattr(keyboard_fd, &g_saved) == 0) {
    termios raw = g_saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    // Ctrl-S and Ctrl-Q become keys; Enter arrives as 13, as on a PC keyboard.
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
    raw.c_cc[VMIN] = 0;  // reads never block: the keyboard polls first
    raw.c_cc[VTIME] = 0;
    g_raw = tcsetattr(keyboard_fd, TCSANOW, &raw) == 0 ? 1 : 0;
  }
  g_reset_pending = screen_reset ? 1 : 0;
  g_active = 1;
  if (!g_atexit_registered) g_atexit_registered = std::atexit(at_process_exit) == 0;
  for (const int sig : kBreakSignals) install(sig, false);
  for (const int sig : kFatalSignals) install(sig, true);
  // A file-size limit (ulimit -f) would end the process at the write that passes it; ignored,
  // the write fails instead and the run reports it as any failed write.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  g_xfsz_changed = sigaction(SIGXFSZ, &ignore, &g_previous_xfsz) == 0;
}

ConsoleGuard::~ConsoleGuard() {
  // Held across the teardown: a break arriving between putting the old handling back and
  // restoring the terminal would end the process with the terminal still raw. Held, it arrives
  // once the terminal is back, to the handling it was meant for.
  sigset_t hold, before;
  sigemptyset(&hold);
  for (const int sig : kBreakSignals) sigaddset(&hold, sig);
  for (const int sig : kFatalSignals) sigaddset(&hold, sig);
  const bool held = sigprocmask(SIG_BLOCK, &hold, &before) == 0;
  restore_terminal();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!g_installed[sig]) continue;
    sigaction(sig, &g_previous[sig], nullptr);
    g_installed[sig] = false;
  }
  if (g_xfsz_changed) sigaction(SIGXFSZ, &g_previous_xfsz, nullptr);
  g_xfsz_changed = false;
  g_active = 0;
  g_break = 0;
  close(g_wake[0]);
  close(g_wake[1]);
  g_wake[0] = g_wake[1] = -1;
  if (held) sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool break_signal_arrived() { return g_break != 0; }

bool ConsoleGuard::raw() const { return g_raw != 0; }
bool ConsoleGuard::break_requested() const { return g_break != 0; }
int ConsoleGuard::wake_fd() const { return g_wake[0]; }

void ConsoleGuard::drain_wake() const {
  char bytes[64];
  while (read(g_wake[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace platform

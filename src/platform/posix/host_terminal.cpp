#include "platform/posix/host_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/cp437.h"
#include "platform/posix/console_guard.h"

namespace platform {
namespace {

constexpr auto kPaintInterval = std::chrono::milliseconds(33);
// Once a break signal has arrived: how long a write may wait for the reader, and its size.
constexpr int kEndingGraceMs = 200;
constexpr std::size_t kEndingPiece = 512;

struct Size {
  int rows;
  int columns;
};

Size terminal_size() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0)
    return {25, 80};
  return {ws.ws_row, ws.ws_col};
}

}  // namespace

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // After a break signal nothing may hold the way out: a reader that has stopped reading gets
    // no more output, and small pieces keep a write from blocking half done.
    const bool ending = break_signal_arrived();
    if (ending) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, kEndingGraceMs) <= 0 || !(p.revents & POLLOUT)) return false;
    }
    const std::size_t piece =
        ending ? std::min<std::size_t>(data.size(), kEndingPiece) : data.size();
    const ssize_t n = write(fd, data.data(), piece);
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};  // someone made the descriptor non-blocking
      poll(&p, 1, ending ? kEndingGraceMs : -1);
    } else {
      return false;
    }
  }
  return true;
}

TtyTerminal::TtyTerminal(bool color) : color_(color), painter_(color) {
  const Size size = terminal_size();
  rows_ = size.columns == 80 && size.rows >= 25 ? size.rows : 25;
}

void TtyTerminal::show(const VirtualScreen& screen, bool now) {
  if (broken_) return;
  const auto time = std::chrono::steady_clock::now();
  if (!now && painted_ && time - last_paint_ < kPaintInterval) return;
  const Size size = terminal_size();
  out_.clear();
  painter_.paint(screen, size.rows, size.columns, out_);
  painted_ = true;
  last_paint_ = time;
  if (!out_.empty() && !write_all(STDOUT_FILENO, out_)) broken_ = true;
}

PlainTerminal::PlainTerminal() {
  // A reader that goes away (a pipe into head) must not kill a run halfway through writing
  // its files: the lines are dropped instead.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGPIPE, nullptr, &old_sigpipe_) == 0 && old_sigpipe_.sa_handler == SIG_DFL &&
      !(old_sigpipe_.sa_flags & SA_SIGINFO))
    sigpipe_changed_ = sigaction(SIGPIPE, &ignore, nullptr) == 0;
}

PlainTerminal::~PlainTerminal() {
  if (sigpipe_changed_) sigaction(SIGPIPE, &old_sigpipe_, nullptr);
}

void PlainTerminal::write_line(std::string_view text) {
  if (broken_) return;
  std::string line = cp437_to_utf8(text);
  line += '\n';
  if (!write_all(STDOUT_FILENO, line)) broken_ = true;
}

}  // namespace platform

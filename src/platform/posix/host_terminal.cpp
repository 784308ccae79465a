#include "platform/posix/host_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "platform/posix/console_guard.h"

namespace platform {
namespace {

constexpr auto kPaintInterval = std::chrono::milliseconds(33);
// Once a break signal has arrived: how long a write may wait for the reader, and its size.
constexpr int kEndingGraceMs = 200;
constexpr std::size_t kEndingPiece = 512;

// The smallest terminal that shows the screen: the window's bottom edge, row 24, may be cut off.
constexpr int kScreenColumns = 80;
constexpr int kFramedRows = 24;

// Counts the terminal's resizes; the terminal asks for its new size when the count moved.
volatile std::sig_atomic_t g_resizes = 0;

void on_resize(int) { g_resizes = g_resizes == INT_MAX ? 0 : g_resizes + 1; }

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

TtyTerminal::TtyTerminal(bool color, bool lines_only, GlyphSet glyphs)
    : color_(color),
      lines_only_(lines_only),
      glyphs_(glyphs),
      resizes_seen_(g_resizes),
      resizes_painted_(g_resizes),
      painter_(color, std::move(glyphs)) {
  const Size size = terminal_size();
  terminal_rows_ = size.rows;
  terminal_columns_ = size.columns;
  rows_ = size.columns == 80 && size.rows >= 25 ? size.rows : 25;
  if (lines_only_) return;  // its size does not matter
  struct sigaction count {};
  count.sa_handler = on_resize;
  count.sa_flags = SA_RESTART;  // a resize must not make a read or write fail
  sigemptyset(&count.sa_mask);
  sigwinch_changed_ = sigaction(SIGWINCH, &count, &old_sigwinch_) == 0;
}

TtyTerminal::~TtyTerminal() {
  if (sigwinch_changed_) sigaction(SIGWINCH, &old_sigwinch_, nullptr);
}

void TtyTerminal::notice_resize() const {
  const int resizes = g_resizes;
  if (resizes == resizes_seen_) return;
  resizes_seen_ = resizes;
  const Size size = terminal_size();
  terminal_rows_ = size.rows;
  terminal_columns_ = size.columns;
}

bool TtyTerminal::plain() const {
  if (lines_only_) return true;
  notice_resize();
  return terminal_columns_ < kScreenColumns || terminal_rows_ < kFramedRows;
}

void TtyTerminal::show(const screen::VirtualScreen& screen, bool now) {
  if (broken_ || plain()) return;
  const auto time = std::chrono::steady_clock::now();
  const bool resized = resizes_painted_ != resizes_seen_;
  // After lines or a resize the terminal shows something else than the painter believes.
  if (!screen_shown_ || resized) {
    painter_.invalidate();
    now = true;
  }
  if (!now && painted_ && time - last_paint_ < kPaintInterval) return;
  out_.clear();
  painter_.paint(screen, terminal_rows_, terminal_columns_, out_);
  painted_ = true;
  screen_shown_ = true;
  resizes_painted_ = resizes_seen_;
  last_paint_ = time;
  if (!out_.empty() && !write_all(STDOUT_FILENO, out_)) broken_ = true;
}

void TtyTerminal::leave_screen() {
  out_.clear();
  if (screen_shown_) {
    // From the painted screen to lines: lines start on an empty terminal, with the default
    // colours and a visible cursor.
    out_ = "\x1b[0m\x1b[?25h\x1b[H\x1b[2J";
    screen_shown_ = false;
  }
}

void TtyTerminal::write_line(std::string_view text) {
  if (broken_) return;
  leave_screen();
  glyphs_.append_encoded(out_, text);
  out_ += '\n';
  if (!write_all(STDOUT_FILENO, out_)) broken_ = true;
}

void TtyTerminal::write_error_line(std::string_view text) {
  if (broken_) return;
  leave_screen();
  if (!out_.empty() && !write_all(STDOUT_FILENO, out_)) broken_ = true;
  // Standard error may go elsewhere (a file): its failure leaves the terminal as it is.
  write_all(STDERR_FILENO, glyphs_.encode(text) + '\n');
}

void TtyTerminal::write_outcome(const std::vector<std::string>& lines) {
  if (broken_ || !screen_shown_) return;  // lines since the screen: they are on the terminal
  // Made too small for the screen (during the closing wait, say), the terminal shows pieces of
  // the window, cut and wrapped: the lines go on an empty terminal instead.
  out_ = plain() ? "\x1b[0m\x1b[?25h\x1b[H\x1b[2J" : "\x1b[0m\r";
  screen_shown_ = false;
  for (const std::string& line : lines) {
    out_ += glyphs_.encode(line);
    out_ += '\n';
  }
  if (!write_all(STDOUT_FILENO, out_)) broken_ = true;
}

PlainTerminal::PlainTerminal(GlyphSet glyphs)
    : glyphs_(std::move(glyphs)),
      output_([](std::string_view bytes) { return write_all(STDOUT_FILENO, bytes); }) {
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
  output_.flush();
  if (sigpipe_changed_) sigaction(SIGPIPE, &old_sigpipe_, nullptr);
}

void PlainTerminal::write_line(std::string_view text) {
  output_.add_made(glyphs_.most_bytes(text.size()) + 1, [&](std::string& out) {
    glyphs_.append_encoded(out, text);
    out += '\n';
  });
  // The run is ending and a second signal would end the process with the lines still gathered.
  if (break_signal_arrived()) output_.flush();
}

void PlainTerminal::write_error_line(std::string_view text) {
  output_.flush();
  write_all(STDERR_FILENO, glyphs_.encode(text) + '\n');
}

}  // namespace platform

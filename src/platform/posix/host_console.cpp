#include "platform/posix/host_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/posix/host_keyboard.h"
#include "platform/posix/host_terminal.h"
#include "platform/posix/locale_charset.h"

namespace platform {
namespace {

bool terminal_mode() { return isatty(STDOUT_FILENO) == 1; }

// A terminal that understands no escape sequences: an editor's shell buffer, a serial console,
// a wrapper that only keeps a pseudo-terminal.
bool dumb_terminal() {
  const char* term = std::getenv("TERM");
  return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
}

}  // namespace

HostConsole::KeyboardFd::KeyboardFd(bool terminal_mode) {
  if (!terminal_mode) return;
  if (isatty(STDIN_FILENO) == 1) {
    fd_ = STDIN_FILENO;
    return;
  }
  // Input redirected: the keys still come from the terminal the user sits at.
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  owned_ = fd_ >= 0;
}

HostConsole::KeyboardFd::~KeyboardFd() {
  if (owned_) close(fd_);
}

HostConsole::HostConsole()
    : keyboard_fd_(terminal_mode()),
      guard_(keyboard_fd_.get(), terminal_mode() && !dumb_terminal()) {
  GlyphSet glyphs = locale_glyph_set();
  if (terminal_mode()) {
    const bool dumb = dumb_terminal();
    terminal_ = std::make_unique<TtyTerminal>(!dumb, dumb, std::move(glyphs));
    // Without raw input a read could block for a whole line: no keyboard then.
    keyboard_ = std::make_unique<TtyKeyboard>(guard_.raw() ? keyboard_fd_.get() : -1, guard_);
  } else {
    terminal_ = std::make_unique<PlainTerminal>(std::move(glyphs));
    keyboard_ = std::make_unique<PlainKeyboard>([this] { return guard_.break_requested(); });
  }
}

HostConsole::~HostConsole() = default;

}  // namespace platform

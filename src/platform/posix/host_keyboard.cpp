/*
 * Turns the raw bytes of a terminal into queued keys. read_available polls without waiting,
 * read_bytes appends to bytes_, and decode moves whole keys from there to keys_; wait_for_input
 * sleeps on the terminal and the guard's wake descriptor together. Once closed_ is set, the
 * terminal is no longer polled or read.
 */
#include "platform/posix/host_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console/key_decoder.h"

namespace platform {
namespace {

// How long the rest of an escape sequence may take to arrive after its ESC.
constexpr int kEscapeDelayMs = 30;

}  // namespace

void TtyKeyboard::read_bytes() {
  char chunk[256];
  for (;;) {
    const ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      bytes_.append(chunk, static_cast<std::size_t>(n));
      // A full chunk may have left more behind: 300 waiting bytes come as 256, then 44.
      if (static_cast<std::size_t>(n) < sizeof chunk) return;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // A result of 0 is no hang-up: with VMIN 0 it means nothing was waiting.
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) closed_ = true;
      return;
    }
  }
}

void TtyKeyboard::decode(bool more_may_follow) {
  while (keys_.size() < kMaxKeys) {
    const auto key = decode_key(bytes_, more_may_follow);
    if (!key) return;
    keys_.push_back(key->key);
    bytes_.erase(0, key->length);
  }
}

void TtyKeyboard::read_available() {
  if (fd_ < 0 || closed_ || keys_.size() >= kMaxKeys) return;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, 0) > 0) {
    if (p.revents & POLLIN) read_bytes();
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) closed_ = true;
  }
  decode(true);
  if (!bytes_.empty()) {
    // Part of a key: a lone ESC, or an escape sequence still on its way.
    p.revents = 0;
    if (!closed_ && poll(&p, 1, kEscapeDelayMs) > 0 && (p.revents & POLLIN)) read_bytes();
    decode(true);
    if (!bytes_.empty()) decode(false);
  }
}

void TtyKeyboard::discard() {
  read_available();
  keys_.clear();
  bytes_.clear();
}

bool TtyKeyboard::wait_for_input(int timeout_ms) {
  pollfd p[2] = {{guard_.wake_fd(), POLLIN, 0}, {fd_, POLLIN, 0}};
  const nfds_t count = fd_ >= 0 && !closed_ ? 2 : 1;
  // After EINTR both revents are still 0, so the checks below do nothing.
  if (poll(p, count, timeout_ms) < 0 && errno != EINTR) return false;
  if (p[0].revents & POLLIN) guard_.drain_wake();
  // With POLLIN also set, closed_ waits until read_available has fetched the last bytes.
  if (count == 2 && (p[1].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p[1].revents & POLLIN))
    closed_ = true;
  return true;
}

}  // namespace platform

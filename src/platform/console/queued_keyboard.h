#pragma once
// What the hosts' keyboards share: keys wait in a queue once they have arrived, and a break
// request (a termination signal, a console break event) is a pending Ctrl-C for good.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "platform/keyboard.h"

namespace platform {

// Terminal mode. peek, take and wait report a break request from then on; discard keeps it.
class QueuedKeyboard : public Keyboard {
 public:
  std::optional<int> peek() override;
  std::optional<int> take() override;
  // Returns early when a key arrives or a break is requested.
  bool wait(int timeout_ms) final;

 protected:
  // Like a PC keyboard buffer: keys beyond this wait in the host until some are taken.
  static constexpr std::size_t kMaxKeys = 64;

  virtual bool break_requested() const = 0;
  // Moves the keys that have arrived into keys_, at most up to kMaxKeys, without waiting.
  virtual void read_available() = 0;
  // Sleeps until input may have arrived, a break may have been requested or `timeout_ms` has
  // passed (waking early for nothing is fine). False when the host cannot wait at all.
  virtual bool wait_for_input(int timeout_ms) = 0;

  std::deque<int> keys_;  // arrived, not yet taken
};

// Plain mode: no keys ever; a break request is a pending Ctrl-C, and nothing waits.
class PlainKeyboard : public Keyboard {
 public:
  explicit PlainKeyboard(std::function<bool()> break_requested)
      : break_requested_(std::move(break_requested)) {}

  std::optional<int> peek() override;
  std::optional<int> take() override { return peek(); }
  void discard() override {}
  bool wait(int) override { return break_requested_(); }

 private:
  std::function<bool()> break_requested_;
};

}  // namespace platform

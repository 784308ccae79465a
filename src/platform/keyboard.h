#pragma once
#include <optional>

namespace platform {

inline constexpr int kCtrlC = 3;
inline constexpr int kAltC = 302;

struct Keyboard {
  virtual ~Keyboard() = default;
  // The next pending key without taking it; nullopt when none is pending.
  virtual std::optional<int> peek() = 0;
  // Takes the next pending key without waiting.
  virtual std::optional<int> take() = 0;
  virtual void discard() = 0;
  // Waits until a key is pending or `timeout_ms` has passed; true when a key is pending.
  virtual bool wait(int timeout_ms) = 0;
};

}  // namespace platform

#include "concord/keyed_positions.h"

#include <algorithm>

namespace concord {

KeyedPositions::KeyedPositions(std::size_t count, KeyOf key_of)
    : key_of_(std::move(key_of)), taken_(count, false) {}

std::uint32_t KeyedPositions::find(std::string_view key) {
  if (!indexed_) {
    if (in_order_ == size()) return kNone;  // every position is taken
    if (key_of_(in_order_, probe_) == key) return static_cast<std::uint32_t>(in_order_);
    indexed_ = true;
    make_index();
  }
  found_slot_ = slot_of(key);
  const std::uint32_t held = slots_[found_slot_];
  if (held == 0 || taken_[held - 1]) return kNone;
  return held - 1;
}

std::optional<std::size_t> KeyedPositions::next(std::string_view key) {
  const std::uint32_t found = find(key);
  if (found == kNone) return std::nullopt;
  return found;
}

std::optional<std::size_t> KeyedPositions::take(std::string_view key) {
  const std::uint32_t found = find(key);
  if (found == kNone) return std::nullopt;
  taken_[found] = true;
  if (!indexed_) {
    ++in_order_;
  } else if (const std::uint32_t following = next_[found - in_order_]; following != kNone) {
    slots_[found_slot_] = following + 1;
  }
  return found;
}

void KeyedPositions::make_index() {
  // Of the positions not taken; a third of the slots stay empty, which keeps the probes short.
  const std::size_t untaken = size() - in_order_;
  slots_.assign(untaken + untaken / 2 + 1, 0);
  next_.assign(untaken, kNone);
  // From the last position to the first: each key's slot ends at its first position, and its
  // chain runs in ascending order.
  std::string key;
  for (std::size_t p = size(); p-- > in_order_;) {
    std::uint32_t& slot = slots_[slot_of(key_of_(p, key))];
    if (slot != 0) next_[p - in_order_] = slot - 1;
    slot = static_cast<std::uint32_t>(p + 1);
  }
}

std::size_t KeyedPositions::slot_of(std::string_view key) {
  const std::size_t slots = slots_.size();
  for (std::size_t s = std::hash<std::string_view>{}(key) % slots;;
       s = s + 1 == slots ? 0 : s + 1) {
    const std::uint32_t held = slots_[s];
    if (held == 0 || key_of_(held - 1, probe_) == key) return s;
  }
}

}  // namespace concord

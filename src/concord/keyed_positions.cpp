#include "concord/keyed_positions.h"

namespace concord {

KeyedPositions::KeyedPositions(std::size_t count, KeyOf key_of) : key_of_(std::move(key_of)) {
  std::size_t slots = 16;
  while (slots < 2 * count) slots *= 2;
  slots_.assign(slots, 0);
  following_.assign(count, kNone);
  std::string buffer;
  // From the last position to the first, each put before the key's others: the chains come out
  // in ascending order without a pointer to their ends.
  for (std::size_t p = count; p-- > 0;) {
    const std::string_view key = key_of_(p, buffer);
    const std::uint32_t hash = hash_of(key);
    const std::size_t s = slot_of(key, hash);
    const auto position = static_cast<std::uint32_t>(p);
    if (slots_[s] == 0) {
      keys_.push_back({hash, position, position});
      slots_[s] = static_cast<std::uint32_t>(keys_.size());
      continue;
    }
    Key& k = keys_[slots_[s] - 1];
    following_[p] = k.first;
    k.first = k.untaken = position;
  }
}

std::uint32_t KeyedPositions::hash_of(std::string_view key) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
}

std::size_t KeyedPositions::slot_of(std::string_view key, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const std::uint32_t held = slots_[s];
    if (held == 0) return s;
    const Key& k = keys_[held - 1];
    if (k.hash == hash && key_of_(k.first, compared_) == key) return s;
  }
}

std::optional<std::size_t> KeyedPositions::next(std::string_view key) const {
  const std::uint32_t held = slots_[slot_of(key, hash_of(key))];
  if (held == 0 || keys_[held - 1].untaken == kNone) return std::nullopt;
  return keys_[held - 1].untaken;
}

std::optional<std::size_t> KeyedPositions::take(std::string_view key) {
  const std::uint32_t held = slots_[slot_of(key, hash_of(key))];
  if (held == 0) return std::nullopt;
  Key& k = keys_[held - 1];
  if (k.untaken == kNone) return std::nullopt;
  const std::uint32_t taken = k.untaken;
  k.untaken = following_[taken];
  return taken;
}

}  // namespace concord

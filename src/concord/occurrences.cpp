/*
 * Groups positions by key in an open-addressed hash table and hands them out in the order they
 * were added. A slot leads to a key record, and the record to a chain of links: adding appends at
 * the chain's end, while taking moves its start forward and leaves the links in place. Keys are
 * never removed, so a lookup can stop at the first empty slot.
 */
#include "concord/occurrences.h"

#include <functional>

namespace concord {

void Occurrences::reserve(std::size_t keys) {
  keys_.reserve(keys);
  links_.reserve(keys);
  std::size_t slots = 16;
  while (slots < 2 * keys) slots *= 2;
  // The table only grows. A key's slot depends on the table size, so every key is entered again.
  if (slots > slots_.size()) {
    slots_.assign(slots, 0);
    for (std::size_t k = 0; k < keys_.size(); ++k)
      slots_[slot_of(text(keys_[k]), keys_[k].hash)] = static_cast<std::uint32_t>(k + 1);
  }
}

void Occurrences::grow() { reserve(slots_.empty() ? 8 : slots_.size()); }

std::size_t Occurrences::slot_of(std::string_view key, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const std::uint32_t held = slots_[s];
    if (held == 0) return s;
    const Key& k = keys_[held - 1];
    if (k.hash == hash && text(k) == key) return s;
  }
}

void Occurrences::add(std::string_view key, std::size_t position) {
  // With 16 slots the eighth key still fits; the ninth doubles the table first. The empty half
  // lets probing end.
  if (2 * (keys_.size() + 1) > slots_.size()) grow();
  const std::size_t hash = std::hash<std::string_view>{}(key);
  const std::size_t s = slot_of(key, hash);
  const auto link = static_cast<std::uint32_t>(links_.size());
  links_.push_back({position, kNone});
  if (slots_[s] == 0) {
    keys_.push_back({hash, static_cast<std::uint32_t>(arena_.size()),
                     static_cast<std::uint32_t>(key.size()), link, link});
    arena_ += key;
    slots_[s] = static_cast<std::uint32_t>(keys_.size());
    return;
  }
  Key& k = keys_[slots_[s] - 1];
  links_[k.last].next = link;
  k.last = link;
  // Every earlier position was taken, so the chain restarts at the new link.
  if (k.first == kNone) k.first = link;
}

std::optional<std::size_t> Occurrences::next(std::string_view key) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint32_t held = slots_[slot_of(key, std::hash<std::string_view>{}(key))];
  if (held == 0 || keys_[held - 1].first == kNone) return std::nullopt;
  return links_[keys_[held - 1].first].position;
}

std::optional<std::size_t> Occurrences::take(std::string_view key) {
  if (slots_.empty()) return std::nullopt;
  const std::uint32_t held = slots_[slot_of(key, std::hash<std::string_view>{}(key))];
  if (held == 0) return std::nullopt;
  Key& k = keys_[held - 1];
  if (k.first == kNone) return std::nullopt;
  const Link& first = links_[k.first];
  k.first = first.next;
  return first.position;
}

}  // namespace concord

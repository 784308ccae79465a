#pragma once
// Positions grouped by a key, each handed out once in the order they were added: how the k-th
// occurrence of a tag on one side is paired with the k-th on the other, so that two areas of one
// tag pair with two and no more.
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace concord {

class Occurrences {
 public:
  void reserve(std::size_t keys) { by_key_.reserve(keys); }
  void add(const std::string& key, std::size_t position) {
    by_key_[key].positions.push_back(position);
  }
  // The key's first position not yet taken.
  std::optional<std::size_t> next(const std::string& key) const {
    const auto found = by_key_.find(key);
    if (found == by_key_.end() || found->second.taken == found->second.positions.size())
      return std::nullopt;
    return found->second.positions[found->second.taken];
  }
  // The same, handed out: the next call gives the key's following position.
  std::optional<std::size_t> take(const std::string& key) {
    const std::optional<std::size_t> position = next(key);
    if (position) ++by_key_[key].taken;
    return position;
  }

 private:
  // A vector and a cursor per key: a queue per key would cost a block of memory even for the
  // single position most keys have.
  struct Positions {
    std::vector<std::size_t> positions;
    std::size_t taken = 0;
  };
  std::unordered_map<std::string, Positions> by_key_;
};

}  // namespace concord

#pragma once
// Positions 0..n-1 grouped by a key that a function gives for each, each handed out once in
// ascending order: how the k-th occurrence of a tag on one side pairs with the k-th on the other.
// No key is held: a key is made again from its position where one is compared, so a list that
// holds its tags already is not held twice. While the keys are asked for in the positions' own
// order (a run that moves no area), each takes the next position and no index is made at all.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace concord {

class KeyedPositions {
 public:
  // The key of `position`, made in `buffer` where it needs making.
  using KeyOf = std::function<std::string_view(std::size_t position, std::string& buffer)>;
  KeyedPositions(std::size_t count, KeyOf key_of);

  std::size_t size() const { return taken_.size(); }
  // The key's first position not yet taken.
  std::optional<std::size_t> next(std::string_view key);
  // The same, handed out: the next call gives the key's following position.
  std::optional<std::size_t> take(std::string_view key);
  bool taken(std::size_t position) const { return taken_[position]; }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  // The position the key is asked for at, kNone when it has none left.
  std::uint32_t find(std::string_view key);
  void make_index();
  // The slot of the key's positions, or the empty slot where they would be.
  std::size_t slot_of(std::string_view key);

  KeyOf key_of_;
  std::vector<bool> taken_;
  // Until a key is asked out of order, the positions before in_order_ are the taken ones.
  std::size_t in_order_ = 0;
  bool indexed_ = false;
  // The index of the positions not taken when it was made: for each key a slot (position + 1;
  // 0 is empty) holding its first position not taken, or its last once all are; `next_` leads
  // from a position to the key's following one.
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint32_t> next_;  // from in_order_ on
  std::size_t found_slot_ = 0;       // of the position find() gave last
  std::string probe_;                // a held position's key, kept for its capacity
};

}  // namespace concord

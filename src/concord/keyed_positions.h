#pragma once
// Positions 0..n-1 grouped by a key that a function gives for each, each handed out once in
// ascending order: how the k-th occurrence of a tag on one side pairs with the k-th on the other.
// No key text is held: a key is asked of its first position again where two keys' hashes meet,
// so a list that holds its tags already is not held twice.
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

  // The key's first position not yet taken.
  std::optional<std::size_t> next(std::string_view key) const;
  // The same, handed out: the next call gives the key's following position.
  std::optional<std::size_t> take(std::string_view key);

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  struct Key {
    std::uint32_t hash;
    std::uint32_t first;    // its first position, whose key stands for it
    std::uint32_t untaken;  // its first position not yet taken; kNone when all are
  };
  static std::uint32_t hash_of(std::string_view key);
  // The slot holding the key, or the empty slot where it belongs.
  std::size_t slot_of(std::string_view key, std::uint32_t hash) const;

  KeyOf key_of_;
  std::vector<Key> keys_;
  std::vector<std::uint32_t> following_;  // by position: the key's next position, or kNone
  std::vector<std::uint32_t> slots_;      // a key's index + 1; 0 is empty
  mutable std::string compared_;          // a held key's text, made to compare
};

}  // namespace concord

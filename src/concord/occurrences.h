#pragma once
// Positions grouped by a key, each handed out once in the order they were added: how the k-th
// occurrence of a tag on one side is paired with the k-th on the other, so that two areas of one
// tag pair with two and no more.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace concord {

class Occurrences {
 public:
  void reserve(std::size_t keys);
  void add(std::string_view key, std::size_t position);
  // The key's first position not yet taken.
  std::optional<std::size_t> next(std::string_view key) const;
  // The same, handed out: the next call gives the key's following position.
  std::optional<std::size_t> take(std::string_view key);

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  // A key's text lies in the arena; its positions are a chain through links_, from the first
  // not yet taken to the last added. One flat table and two vectors hold every key, however
  // many there are: no block of memory per key.
  struct Key {
    std::size_t hash;
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t first;  // link of the first position not taken; kNone when all are
    std::uint32_t last;   // link of the last position added
  };
  struct Link {
    std::size_t position;
    std::uint32_t next;
  };

  std::string_view text(const Key& key) const { return {arena_.data() + key.offset, key.length}; }
  // The slot holding the key, or the empty slot where it belongs.
  std::size_t slot_of(std::string_view key, std::size_t hash) const;
  void grow();

  std::string arena_;
  std::vector<Key> keys_;
  std::vector<Link> links_;
  std::vector<std::uint32_t> slots_;  // a key's index + 1; 0 is empty
};

}  // namespace concord

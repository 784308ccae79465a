#pragma once
// The areas of a run, held compactly: a large installation has tens of thousands, each with its
// texts. An entry goes in whole and comes out whole (an AreaEntry by value); in between it is a
// few bytes of variable-length integers and its texts, in blocks that never move.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "area/area_entry.h"

namespace area {

class AreaList {
 public:
  AreaList() = default;
  AreaList(std::initializer_list<AreaEntry> entries);

  void push_back(const AreaEntry& entry);
  void reserve(std::size_t entries) { starts_.reserve(entries); }
  std::size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }

  // Entry `i` as it went in, with INDIR as last set.
  AreaEntry operator[](std::size_t i) const;
  // The same into `into`, whose texts keep their capacity: no allocation once they are large
  // enough.
  void read(std::size_t i, AreaEntry& into) const { read_entry(i, into, true); }
  // The same but for its five own texts (TAG, COMMENT, QWKDESC, BASEPATH, ORIGIN), which keep
  // what they held: for a look at the entry's group and security alone.
  void read_all_but_texts(std::size_t i, AreaEntry& into) const { read_entry(i, into, false); }
  // Its TAG in place, valid as long as the list.
  std::string_view tag(std::size_t i) const;
  void set_indir(std::size_t i, std::uint32_t indir);

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = AreaEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = AreaEntry;
    const_iterator(const AreaList& list, std::size_t i) : list_(&list), i_(i) {}
    AreaEntry operator*() const { return (*list_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    const AreaList* list_;
    std::size_t i_;
  };
  const_iterator begin() const { return {*this, 0}; }
  const_iterator end() const { return {*this, size()}; }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  // Where an entry starts: its block and the offset in it. An entry never crosses a block.
  struct Start {
    std::uint32_t block;
    std::uint32_t offset;
  };
  struct Block {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    std::size_t used = 0;
  };
  const std::uint8_t* at(Start start) const {
    return blocks_[start.block].bytes.get() + start.offset;
  }
  std::uint8_t* at(Start start) { return blocks_[start.block].bytes.get() + start.offset; }
  // The text at `start` (its length, then its bytes).
  std::string_view text_at(Start start) const;
  void read_entry(std::size_t i, AreaEntry& into, bool with_texts) const;

  std::vector<Block> blocks_;
  // Each entry's Start, packed into 32 bits: the block above, the offset below. An entry starts
  // within the first 64 KB of its block: a block made larger for one entry holds that alone.
  std::vector<std::uint32_t> starts_;
  Start start_of(std::size_t i) const {
    const std::uint32_t packed = starts_.at(i);
    return {packed >> 16, packed & 0xFFFF};
  }
  // Where the last entry's texts lie, field by field, so the next entry names an equal text (an
  // origin line that every area shares) instead of holding it again.
  std::vector<Start> last_texts_;
};

}  // namespace area

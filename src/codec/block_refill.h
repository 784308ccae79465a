#pragma once
// The buffered refill that the line reader and the record cursor share: appends the next part of
// a file to a caller's buffer of at most 32,000 bytes, so that a file of any size is read in
// bounded memory. It knows bytes only; the source it reads from says its messages and holds the
// reason a read came short.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace codec {

inline constexpr std::size_t kBufferCapacity = 32000;

// Where a refill gets its bytes and says what it does, in the order it does it.
class BlockSource {
 public:
  // Shows one message line ("- Reading <n> bytes from file", "? Error while reading").
  virtual void say(std::string_view message) = 0;
  // Fills `into` from the file's position; false when fewer bytes arrived.
  virtual bool read(std::span<std::uint8_t> into) = 0;

 protected:
  ~BlockSource() = default;
};

enum class Refill { kNothingLeft, kRead, kCameShort };

// A buffer of kBufferCapacity bytes, made once, of which the first size() are in use: a refill
// reads straight into the part not in use, without clearing it first or allocating.
class BlockBuffer {
 public:
  BlockBuffer() : bytes_(std::make_unique<std::uint8_t[]>(kBufferCapacity)) {}

  std::size_t size() const { return size_; }
  std::span<const std::uint8_t> held() const { return {bytes_.get(), size_}; }
  // Drops the first `n` bytes in use; the rest moves to the front.
  void drop_front(std::size_t n);
  void clear() { size_ = 0; }

  // The part not in use, and taking `n` bytes of it into use.
  std::span<std::uint8_t> room() { return {bytes_.get() + size_, kBufferCapacity - size_}; }
  void grow(std::size_t n) { size_ += n; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

// Says "- Reading <n> bytes from file" and appends n = min(32000 - buffer size, remaining) bytes
// read from `source` to `buffer`, counting them off `remaining`. kNothingLeft, saying nothing,
// when remaining is 0; kCameShort when fewer bytes arrived (buffer and remaining unchanged),
// which the caller reports in its own way.
Refill refill(BlockSource& source, std::string& buffer, std::uint64_t& remaining);
Refill refill(BlockSource& source, BlockBuffer& buffer, std::uint64_t& remaining);

// The refill that reports its own failure: false when nothing was read, because remaining was 0
// or because the read came short ("? Error while reading"; buffer and remaining unchanged).
bool FILLBUF(BlockSource& source, BlockBuffer& buffer, std::uint64_t& remaining);

}  // namespace codec

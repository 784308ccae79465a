#pragma once
// Output that is not a terminal (a pipe, a file, cron's mail), gathered into blocks of up to
// 64 KB as the C library gathers such output: a long run costs one write per block instead of
// one per line. Whoever waits, ends or is asked to end flushes first.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class GatheredOutput {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;

  // `write_out` writes all the bytes it is given, or answers false: the output failed, and
  // everything from then on is dropped.
  explicit GatheredOutput(std::function<bool(std::string_view)> write_out)
      : write_out_(std::move(write_out)) {}

  // The block gathered so far goes out first when `bytes` would not fit in it; bytes of a
  // block's size or more go out on their own.
  void add(std::string_view bytes);
  // Bytes that `make(std::string& out)` appends to `out`, at most `most` of them, made straight
  // into the block (the block gathered so far goes out first when they might not fit).
  template <class Make>
  void add_made(std::size_t most, Make&& make) {
    if (broken_) return;
    if (most >= kBlock) {
      std::string bytes;
      make(bytes);
      add(bytes);
      return;
    }
    if (pending_.size() + most > kBlock) flush();
    make(pending_);
  }
  void flush();

 private:
  void write_out(std::string_view bytes);

  std::function<bool(std::string_view)> write_out_;
  std::string pending_;
  bool broken_ = false;
};

}  // namespace platform

#pragma once
// A fresh directory in the system's temporary directory for tests of the real file system,
// removed with everything in it when the test ends.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

namespace support {

class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const auto candidate = base / ("korvalin-test-" + std::to_string(random() % 1000000000));
      if (std::filesystem::create_directory(candidate)) path_ = candidate.generic_string();
    }
    if (path_.empty()) throw std::runtime_error("no temporary directory");
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The full path of `relative` ("/" separated) inside the directory.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }
  const std::string& path() const { return path_; }

  // Names beyond ASCII are UTF-8 here on every host (on Windows the characters they spell; on
  // other hosts the bytes as they are).
  void put(const std::string& relative, const std::string& bytes) const {
    const auto full = native(*this / relative);
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
  }
  std::string get(const std::string& relative) const {
    std::ifstream in(native(*this / relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Names in the directory `relative` ("" for the top), to see that nothing was left behind.
  std::set<std::string> names(const std::string& relative = "") const {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(native(*this / relative))) {
      const std::u8string name = entry.path().filename().u8string();
      out.insert(std::string(name.begin(), name.end()));
    }
    return out;
  }
  static std::filesystem::path native(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  }

 private:
  std::string path_;
};

}  // namespace support

#pragma once
// A fresh directory under /tmp for tests of the real file system, removed with everything in it
// when the test ends.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/korvalin-test-XXXXXX";
    if (!::mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
    path_ = name;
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

  void put(const std::string& relative, const std::string& bytes) const {
    const auto full = std::filesystem::path(*this / relative);
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
  }
  std::string get(const std::string& relative) const {
    std::ifstream in(*this / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Names in the directory `relative` ("" for the top), to see that nothing was left behind.
  std::set<std::string> names(const std::string& relative = "") const {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(*this / relative))
      out.insert(entry.path().filename().string());
    return out;
  }

 private:
  std::string path_;
};

}  // namespace testing_support

#pragma once
// In-memory files for tests: any open, read or write can be made to fail or come up short, and
// every file's bytes can be put and read back. Paths compare with "\" and "/" alike and, like the
// real file system, ignoring letter case when there is no exact match.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/file_system.h"

namespace support {

class MemoryFileSystem : public platform::FileSystem {
 public:
  void put(const std::string& path, std::string bytes);
  std::optional<std::string> get(const std::string& path) const;
  bool has(const std::string& path) const { return get(path).has_value(); }
  std::set<std::string> paths() const;  // as stored

  // Failure injection, by path.
  void fail_open(const std::string& path) { fail_open_.insert(key(path)); }
  void fail_create(const std::string& path) { fail_create_.insert(key(path)); }
  // After this many bytes in all have been written to the path (through any handle), writes
  // come up short.
  void cut_writes_after(const std::string& path, std::size_t bytes) {
    write_limit_[key(path)] = bytes;
  }
  // After this many bytes in all have been read from the path, reads come up short.
  void cut_reads_after(const std::string& path, std::size_t bytes) {
    read_limit_[key(path)] = bytes;
  }
  // Another process holds the file exclusively.
  void hold_exclusively(const std::string& path) { held_.insert(key(path)); }
  void fail_commit(const std::string& path) { fail_commit_.insert(key(path)); }

  // Counts, for tests of how a reader uses the file.
  int read_calls(const std::string& path) const;

  bool exists(const std::string& path) override;
  std::optional<std::uint64_t> file_size(const std::string& path) override;
  std::unique_ptr<platform::File> open_read(const std::string& path) override;
  std::unique_ptr<platform::File> open_update(const std::string& path) override;
  std::unique_ptr<platform::File> open_exclusive(const std::string& path) override;
  bool in_use(const std::string& path) override;
  std::unique_ptr<platform::File> create(const std::string& path) override;
  std::unique_ptr<platform::ReplacementFile> create_replacement(const std::string& target) override;
  bool remove(const std::string& path) override;

  struct Node {
    std::string bytes;
    std::size_t written = 0;
    std::size_t read = 0;
    int read_calls = 0;
    int exclusive_holders = 0;
  };

 private:
  friend class MemoryReplacement;
  static std::string normal(const std::string& path);  // "\" to "/"
  // The stored path a path refers to: exact, else the first that matches ignoring case.
  std::optional<std::string> find(const std::string& path) const;
  std::string key(const std::string& path) const;  // the stored name, or the normal form
  std::unique_ptr<platform::File> open(const std::string& stored, bool writable);

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::set<std::string> fail_open_, fail_create_, held_, fail_commit_;
  std::map<std::string, std::size_t> write_limit_, read_limit_;
};

}  // namespace support

#pragma once
// In-memory files for tests. Paths are resolved by the same path rule as on the POSIX host (as
// written, else upper-cased, else the first in byte order ignoring letter case), over the
// directories that the stored files make. Reads and writes can be cut short and directories made
// unlistable here; every call of the interface can be made to fail by a FaultyFileSystem over it
// (the same wrapper that injects faults into the host's files), as the tests' FakeSystem has.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path_rule.h"
#include "support/faulty_file_system.h"

namespace support {

class MemoryFileSystem : public platform::FileSystem {
 public:
  MemoryFileSystem() = default;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  void put(const std::string& path, std::string bytes);
  // Stored under exactly this name, beside names that differ from it only in letter case.
  void put_exact(const std::string& path, std::string bytes);
  // A device, FIFO or socket under that name (a link to /dev/null, a named pipe).
  void put_special(const std::string& path);
  // Another name for the file at `existing`, as a hard link gives it: both name one file.
  void link(const std::string& existing, const std::string& name);
  std::optional<std::string> get(const std::string& path) const;
  bool has(const std::string& path) const { return get(path).has_value(); }
  std::set<std::string> paths() const;  // as stored
  // For setting up tests: an empty file to write to, and removing one.
  std::unique_ptr<platform::File> create(const std::string& path);
  bool remove(const std::string& path);

  // After this many bytes in all have been written to the path (through any handle), writes
  // fail as on a full disk.
  void cut_writes_after(const std::string& path, std::size_t bytes) {
    write_limit_[key(path)] = bytes;
  }
  // After this many bytes in all have been read from the path, reads come up short.
  void cut_reads_after(const std::string& path, std::size_t bytes) {
    read_limit_[key(path)] = bytes;
  }
  // Listing the directory fails (an I/O error, a directory that may be searched but not read):
  // a name in it is then found only as written or upper-cased.
  void fail_listing(const std::string& dir, platform::FsError error = FaultyFileSystem::kIoError);
  // Another process holds the file exclusively.
  void hold_exclusively(const std::string& path) { held_.insert(key(path)); }
  bool in_use(const std::string& path) const;

  // Counts, for tests of how a reader uses the file.
  int read_calls(const std::string& path) const;
  int write_calls(const std::string& path) const;

  platform::Existence exists(const std::string& path) override;
  platform::Result<std::uint64_t> file_size(const std::string& path) override;
  // A file's number is new with every put (a new file under the name); every write and every
  // emptying makes its time later.
  platform::Result<platform::FileIdentity> identity(const std::string& path) override;
  platform::Result<std::unique_ptr<platform::File>> open_read(const std::string& path) override;
  platform::Result<std::unique_ptr<platform::File>> open_update(const std::string& path) override;
  platform::Result<std::unique_ptr<platform::File>> open_exclusive(
      const std::string& path) override;
  platform::Result<std::unique_ptr<platform::File>> open_append(const std::string& path) override;
  // A special file here never waits for a reader: the same as open_append.
  platform::Result<std::unique_ptr<platform::File>> open_append_now(
      const std::string& path) override {
    return open_append(path);
  }
  platform::Result<std::unique_ptr<platform::ReplacementFile>> create_replacement(
      const std::string& target) override;
  std::vector<platform::CaseChoice> take_case_choices() override { return choices_.take(); }

  struct Node {
    static inline std::uint64_t last_number = 0;
    std::uint64_t number = ++last_number;  // the file's own, for identity()
    std::int64_t modified = 0;             // counts writes and emptyings
    std::string bytes;
    std::size_t written = 0;
    std::size_t read = 0;
    int read_calls = 0;
    int write_calls = 0;
    int exclusive_holders = 0;
    bool special = false;  // a device or FIFO: only appending opens take it
  };
  static platform::FileIdentity identity_of(const Node& node);

 private:
  friend class MemoryFile;
  friend class MemoryReplacement;
  // The directories that the stored files make, for the path rule. Listings fail where
  // fail_listing says, unless `setting_up` (the tests' own look at the files).
  class Lister : public platform::DirectoryLister {
   public:
    Lister(const MemoryFileSystem& files, bool setting_up)
        : files_(files), setting_up_(setting_up) {}
    platform::Existence has_entry(const std::string& path) override;
    platform::Result<std::vector<std::string>> list(const std::string& dir) override;

   private:
    const MemoryFileSystem& files_;
    bool setting_up_;
  };

  // The stored form of a path as the interface's calls find it, or why it cannot be told.
  platform::Result<std::string> resolve(const std::string& path) const;
  // The same for setting up and looking at files in tests: no listing fails.
  std::string stored(const std::string& path) const;
  // How limits are looked up: the same for every spelling of a name.
  static std::string key(const std::string& path);
  platform::Result<std::unique_ptr<platform::File>> open_existing(const std::string& path,
                                                                  bool writable, bool exclusive);
  platform::Result<std::unique_ptr<platform::File>> open(const std::string& stored, bool writable,
                                                         bool exclusive, bool append);

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::map<std::string, platform::FsError> unlistable_;
  std::set<std::string> held_;
  std::map<std::string, std::size_t> write_limit_, read_limit_;
  // Looking at the files notes letter-case choices as a call does, also from a const fixture.
  mutable Lister lister_{*this, false}, setup_lister_{*this, true};
  mutable platform::CaseChoiceLog choices_;
};

}  // namespace support

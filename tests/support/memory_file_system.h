#pragma once
// In-memory files for tests. Every call of the interface can be made to fail: by path and kind
// of call, or as the n-th call of the whole run (for fault injection); reads and writes can come
// up short. Paths compare with "\" and "/" alike; each component without an exact match names the
// entry of its directory that matches it ignoring letter case (the lowest in byte order), as on
// the real file system.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/file_system.h"

namespace support {

class MemoryFileSystem : public platform::FileSystem {
 public:
  // The calls of the interface, each one failable.
  enum class Call {
    kExists,
    kFileSize,
    kIdentity,
    kOpenRead,
    kOpenUpdate,
    kOpenExclusive,
    kOpenAppend,
    kCreateReplacement,
    kRead,
    kWrite,
    kSeek,
    kSize,
    kFlush,
    kLock,
    kCommit,
    kOwnerChange,  // part of a commit over an existing file: its owner and group are not kept
  };
  static inline const platform::FsError kIoError{platform::FsError::Kind::kOther, 5};
  static inline const platform::FsError kNoSpace{platform::FsError::Kind::kOther, 28};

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

  // Failure injection by path: every call of that kind on that file fails with `error`.
  void fail(Call call, const std::string& path, platform::FsError error = kIoError) {
    failures_[{call, key(path)}] = error;
  }
  // The n-th call of the interface (counting from 1, over all kinds and files) fails.
  void fail_call_number(std::uint64_t n, platform::FsError error = kIoError) {
    fail_at_ = n;
    fail_at_error_ = error;
  }
  std::uint64_t calls() const { return calls_; }  // interface calls so far
  // Runs `action` once, when the first call of that kind on that file is made (before the call
  // does anything): another program changing files in the middle of a run.
  void on_call(Call call, const std::string& path, std::function<void()> action) {
    actions_[{call, key(path)}] = std::move(action);
  }
  // The call that fail_call_number made fail, once it has.
  std::optional<std::string> failed_call() const { return failed_call_; }

  // Shorthands.
  void fail_open(const std::string& path);  // every open
  void fail_create(const std::string& path) {
    fail(Call::kCreateReplacement, path);
    fail(Call::kOpenAppend, path);
  }
  void fail_commit(const std::string& path) { fail(Call::kCommit, path); }
  // After this many bytes in all have been written to the path (through any handle), writes
  // fail as on a full disk.
  void cut_writes_after(const std::string& path, std::size_t bytes) {
    write_limit_[key(path)] = bytes;
  }
  // After this many bytes in all have been read from the path, reads come up short.
  void cut_reads_after(const std::string& path, std::size_t bytes) {
    read_limit_[key(path)] = bytes;
  }
  // Another process holds the file exclusively.
  void hold_exclusively(const std::string& path) { held_.insert(key(path)); }
  // A commit over this file keeps only the group (the owner change is refused).
  void keep_only_group(const std::string& path) { group_only_.insert(key(path)); }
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
  platform::Result<std::unique_ptr<platform::ReplacementFile>> create_replacement(
      const std::string& target) override;
  std::vector<platform::CaseChoice> take_case_choices() override;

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

 private:
  friend class MemoryFile;
  friend class MemoryReplacement;
  static std::string normal(const std::string& path);  // "\" to "/", "D:NAME" to "D:/NAME"
  // The stored form of a path: each component resolved as on the real file system (as
  // written, else upper-cased, else the first in byte order ignoring case, noting that choice).
  std::string resolve(const std::string& path) const;
  std::optional<std::string> find(const std::string& path) const;  // stored path of a file
  // How failures and limits are looked up: the same for every spelling of a name.
  static std::string key(const std::string& path);
  // Counts an interface call on `path`; the failure to report, if this call is to fail.
  std::optional<platform::FsError> call(Call call, const std::string& path);
  platform::Result<std::unique_ptr<platform::File>> open_existing(Call what,
                                                                  const std::string& path,
                                                                  bool writable, bool exclusive);
  platform::Result<std::unique_ptr<platform::File>> open(const std::string& stored, bool writable,
                                                         bool exclusive, bool append);

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::map<std::pair<Call, std::string>, platform::FsError> failures_;
  std::map<std::pair<Call, std::string>, std::function<void()>> actions_;
  std::set<std::string> held_, group_only_;
  std::map<std::string, std::size_t> write_limit_, read_limit_;
  std::uint64_t calls_ = 0, fail_at_ = 0;
  platform::FsError fail_at_error_ = kIoError;
  std::optional<std::string> failed_call_;
  mutable std::vector<platform::CaseChoice> choices_;
  mutable std::set<std::string> noted_;
};

}  // namespace support

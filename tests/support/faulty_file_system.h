#pragma once
// Faults injected into any file system: every call of the interface, and of the files and
// replacements it hands out, can be made to fail with a chosen error, by the kind of call and
// the path it is made on, or as the n-th call of a whole run. The calls that do not fail go to
// the file system underneath, so over the host's file system a failure leaves exactly what the
// host's own clean-up leaves.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/file_system_wrapper.h"

namespace support {

class FaultyFileSystem : public platform::FileSystemWrapper {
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
    // Part of a commit over an existing file: when it fails, the commit happens but reports
    // that the owner and group were not kept.
    kOwnerChange,
  };
  static inline const platform::FsError kIoError{platform::FsError::Kind::kOther, 5};
  static inline const platform::FsError kNoSpace{platform::FsError::Kind::kOther, 28};

  explicit FaultyFileSystem(platform::FileSystem& inner) : FileSystemWrapper(inner) {}

  // Every call of that kind on that file (in any spelling of its path) fails with `error`.
  void fail(Call call, const std::string& path, platform::FsError error = kIoError) {
    failures_[{call, key(path)}] = error;
  }
  // The n-th call (counting from 1, over all kinds and files) fails; 0: none.
  void fail_call_number(std::uint64_t n, platform::FsError error = kIoError) {
    fail_at_ = n;
    fail_at_error_ = error;
  }
  std::uint64_t calls() const { return calls_; }  // calls so far
  // Runs `action` once, when the first call of that kind on that file is made (before the call
  // does anything): another program changing files in the middle of a run.
  void on_call(Call call, const std::string& path, std::function<void()> action) {
    actions_[{call, key(path)}] = std::move(action);
  }
  // The call that fail_call_number made fail, once it has: its kind and path.
  std::optional<std::string> failed_call() const { return failed_call_; }

  // Shorthands.
  void fail_open(const std::string& path);  // every open
  void fail_create(const std::string& path) {
    fail(Call::kCreateReplacement, path);
    fail(Call::kOpenAppend, path);
  }
  void fail_commit(const std::string& path) { fail(Call::kCommit, path); }
  // A commit over this file reports that only the group was kept (the owner change refused).
  void keep_only_group(const std::string& path) { group_only_.insert(key(path)); }

  platform::Existence exists(const std::string& path) override;
  platform::Result<std::uint64_t> file_size(const std::string& path) override;
  platform::Result<platform::FileIdentity> identity(const std::string& path) override;
  platform::Result<std::unique_ptr<platform::File>> open_read(const std::string& path) override;
  platform::Result<std::unique_ptr<platform::File>> open_update(const std::string& path) override;
  platform::Result<std::unique_ptr<platform::File>> open_exclusive(
      const std::string& path) override;
  platform::Result<std::unique_ptr<platform::File>> open_append(const std::string& path) override;
  platform::Result<std::unique_ptr<platform::File>> open_append_now(
      const std::string& path) override;
  platform::Result<std::unique_ptr<platform::ReplacementFile>> create_replacement(
      const std::string& target) override;
  // A dry run's look fails where making the replacement would.
  platform::Status can_replace(const std::string& target) override;

 private:
  template <class Wrapper>
  friend class FaultyHandle;
  friend class FaultyReplacement;
  // The same for every spelling of a path: separators and letter case do not count.
  static std::string key(const std::string& path);
  // Counts a call on `path`; the failure it is to end with, if it is to fail.
  std::optional<platform::FsError> call(Call call, const std::string& path);
  platform::Result<std::unique_ptr<platform::File>> wrap(
      const std::string& path, platform::Result<std::unique_ptr<platform::File>> opened);

  std::map<std::pair<Call, std::string>, platform::FsError> failures_;
  std::map<std::pair<Call, std::string>, std::function<void()>> actions_;
  std::set<std::string> group_only_;
  std::uint64_t calls_ = 0, fail_at_ = 0;
  platform::FsError fail_at_error_ = kIoError;
  std::optional<std::string> failed_call_;
};

}  // namespace support

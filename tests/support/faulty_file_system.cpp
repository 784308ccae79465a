/*
 * Passes file system calls on to a wrapped one, but lets a test make chosen calls fail or run an
 * action just before they happen. Each operation first asks FaultyFileSystem::call, which returns
 * the error to report or nothing; with nothing, the operation goes through to the wrapped object.
 * Files that open successfully are wrapped in a handle that asks the same question for its own
 * operations, so calls on the file system and on its open files share one count and one set of
 * arranged failures.
 */
#include "support/faulty_file_system.h"

#include "base/text.h"
#include "platform/path_rule.h"

namespace support {

using platform::FsError;
using platform::Result;
using platform::Status;
using Call = FaultyFileSystem::Call;

namespace {

// Gives the words used in the record of a failed call. There is no default case, so a compiler
// that checks switches over enums can point out a new Call without a name.
const char* name_of(Call call) {
  switch (call) {
    case Call::kExists:
      return "exists";
    case Call::kFileSize:
      return "file_size";
    case Call::kIdentity:
      return "identity";
    case Call::kOpenRead:
      return "open_read";
    case Call::kOpenUpdate:
      return "open_update";
    case Call::kOpenExclusive:
      return "open_exclusive";
    case Call::kOpenAppend:
      return "open_append";
    case Call::kCreateReplacement:
      return "create_replacement";
    case Call::kRead:
      return "read";
    case Call::kWrite:
      return "write";
    case Call::kSeek:
      return "seek";
    case Call::kSize:
      return "size";
    case Call::kFlush:
      return "flush";
    case Call::kLock:
      return "lock";
    case Call::kCommit:
      return "commit";
    case Call::kOwnerChange:
      return "owner change";
  }
  return "?";
}

}  // namespace

// The calls of an open file, each one failable under the path it was opened by (a
// replacement's under its target's, as if it were written in place).
template <class Wrapper>
class FaultyHandle : public Wrapper {
 public:
  // A template because the wrapped object is a plain file in one use and a replacement file in the
  // other; the pointer goes to whichever Wrapper is the base.
  template <class Interface>
  FaultyHandle(FaultyFileSystem& fs, std::string path, std::unique_ptr<Interface> inner)
      : Wrapper(std::move(inner)), fs_(fs), path_(std::move(path)) {}

  Result<std::size_t> read(std::span<std::uint8_t> into) override {
    // The error is returned before the wrapped file is touched, so an arranged failure transfers
    // no bytes. The other operations follow the same order.
    if (auto e = fs_.call(Call::kRead, path_)) return *e;
    return Wrapper::read(into);
  }
  Status write(std::span<const std::uint8_t> from) override {
    if (auto e = fs_.call(Call::kWrite, path_)) return *e;
    return Wrapper::write(from);
  }
  Status seek(std::uint64_t offset) override {
    if (auto e = fs_.call(Call::kSeek, path_)) return *e;
    return Wrapper::seek(offset);
  }
  Result<std::uint64_t> size() override {
    if (auto e = fs_.call(Call::kSize, path_)) return *e;
    return Wrapper::size();
  }
  Status flush() override {
    if (auto e = fs_.call(Call::kFlush, path_)) return *e;
    return Wrapper::flush();
  }
  Result<platform::FileIdentity> identity() override {
    if (auto e = fs_.call(Call::kIdentity, path_)) return *e;
    return Wrapper::identity();
  }

 protected:
  // A reference, so a handle must not be used after the file system that opened it is gone.
  FaultyFileSystem& fs_;
  std::string path_;
};

class FaultyReplacement : public FaultyHandle<platform::ReplacementFileWrapper> {
 public:
  using FaultyHandle::FaultyHandle;

  Status lock() override {
    if (auto e = fs_.call(Call::kLock, path_)) return *e;
    return ReplacementFileWrapper::lock();
  }
  Result<platform::Committed> commit(platform::Naming naming) override {
    if (auto e = fs_.call(Call::kCommit, path_)) return *e;
    // Only a commit over an existing file has an owner and group to keep.
    const bool replacing = fs_.target().exists(path_).yes();
    // The existence question has to come before this, as a file stands at the target after a
    // successful commit. It goes straight to target(), so it is neither counted nor able to fail
    // by arrangement.
    auto committed = ReplacementFileWrapper::commit(naming);
    if (!committed || !replacing) return committed;
    // Asked after the commit has succeeded, so a failure here does not undo it: the error is
    // dropped and shows as lost ownership. A commit over an existing file therefore counts as two
    // calls.
    if (fs_.call(Call::kOwnerChange, path_)) {
      committed->ownership = platform::Ownership::kLost;
    } else if (fs_.group_only_.count(fs_.key(path_)) &&
               committed->ownership == platform::Ownership::kKept) {
      committed->ownership = platform::Ownership::kGroupKept;
    }
    return committed;
  }
};

// Lets an arranged failure match however the path is spelled in letter case: "a.dbf" and "A.DBF"
// give the same key.
std::string FaultyFileSystem::key(const std::string& path) {
  return base::upper(platform::normal_path(path));
}

// The order is fixed: count the call, run an action waiting for it, then look for a failure by
// number, then for one by path.
std::optional<FsError> FaultyFileSystem::call(Call call, const std::string& path) {
  ++calls_;
  if (auto it = actions_.find({call, key(path)}); it != actions_.end()) {
    // Moved out and erased before it runs, so it runs once and may itself use this file system or
    // arrange a new action for the same call.
    const std::function<void()> action = std::move(it->second);
    actions_.erase(it);
    action();
  }
  // This hits a single call, whatever its kind or path, and records it with the path as given, for
  // example "write a.dbf". Entries in failures_ stay, so they fail their call again each time.
  if (calls_ == fail_at_) {
    failed_call_ = std::string(name_of(call)) + " " + path;
    return fail_at_error_;
  }
  if (auto it = failures_.find({call, key(path)}); it != failures_.end()) return it->second;
  return std::nullopt;
}

// Covers open_append_now too, which reports itself as kOpenAppend, but not create_replacement.
void FaultyFileSystem::fail_open(const std::string& path) {
  fail(Call::kOpenRead, path);
  fail(Call::kOpenUpdate, path);
  fail(Call::kOpenExclusive, path);
  fail(Call::kOpenAppend, path);
}

Result<std::unique_ptr<platform::File>> FaultyFileSystem::wrap(
    const std::string& path, Result<std::unique_ptr<platform::File>> opened) {
  // A real failure of the wrapped file system is handed back as it is; there is no file to wrap.
  if (!opened) return opened;
  return std::unique_ptr<platform::File>(
      std::make_unique<FaultyHandle<platform::FileWrapper>>(*this, path, std::move(*opened)));
}

platform::Existence FaultyFileSystem::exists(const std::string& path) {
  // An arranged failure becomes "cannot tell" with its error, which is different from answering
  // that the file is missing.
  if (auto e = call(Call::kExists, path)) return {platform::Existence::Answer::kCannotTell, *e};
  return FileSystemWrapper::exists(path);
}

Result<std::uint64_t> FaultyFileSystem::file_size(const std::string& path) {
  if (auto e = call(Call::kFileSize, path)) return *e;
  return FileSystemWrapper::file_size(path);
}

// Shares kIdentity with the handles, so a failure arranged for a path applies to asking by name
// and to asking an open file.
Result<platform::FileIdentity> FaultyFileSystem::identity(const std::string& path) {
  if (auto e = call(Call::kIdentity, path)) return *e;
  return FileSystemWrapper::identity(path);
}

Result<std::unique_ptr<platform::File>> FaultyFileSystem::open_read(const std::string& path) {
  if (auto e = call(Call::kOpenRead, path)) return *e;
  return wrap(path, FileSystemWrapper::open_read(path));
}

Result<std::unique_ptr<platform::File>> FaultyFileSystem::open_update(const std::string& path) {
  if (auto e = call(Call::kOpenUpdate, path)) return *e;
  return wrap(path, FileSystemWrapper::open_update(path));
}

Result<std::unique_ptr<platform::File>> FaultyFileSystem::open_exclusive(const std::string& path) {
  if (auto e = call(Call::kOpenExclusive, path)) return *e;
  return wrap(path, FileSystemWrapper::open_exclusive(path));
}

Result<std::unique_ptr<platform::File>> FaultyFileSystem::open_append(const std::string& path) {
  if (auto e = call(Call::kOpenAppend, path)) return *e;
  return wrap(path, FileSystemWrapper::open_append(path));
}

Result<std::unique_ptr<platform::File>> FaultyFileSystem::open_append_now(const std::string& path) {
  if (auto e = call(Call::kOpenAppend, path)) return *e;
  return wrap(path, FileSystemWrapper::open_append_now(path));
}

Result<std::unique_ptr<platform::ReplacementFile>> FaultyFileSystem::create_replacement(
    const std::string& target) {
  if (auto e = call(Call::kCreateReplacement, target)) return *e;
  auto made = FileSystemWrapper::create_replacement(target);
  if (!made) return made;
  return std::unique_ptr<platform::ReplacementFile>(
      std::make_unique<FaultyReplacement>(*this, target, std::move(*made)));
}

// Uses the same Call as create_replacement, so a failure arranged by path makes both refuse.
platform::Status FaultyFileSystem::can_replace(const std::string& target) {
  if (auto e = call(Call::kCreateReplacement, target)) return *e;
  return FileSystemWrapper::can_replace(target);
}

}  // namespace support

#pragma once
// Files as the tool sees them: a small interface with a real implementation per host and an
// in-memory fake for tests. Paths may use "/" or "\" as separators; a component without an exact
// match is matched ignoring letter case, because the tool upper-cases the paths it is given.
// Where that needs a directory listed and the listing fails, it cannot be told whether the file
// is there: every call on the path fails with that reason (exists answers kCannotTell), so that
// a file is never taken for missing, nor a name for free, only because its letter case differs.
//
// Every call that can fail says why, so that "could not look" is never taken for "not there" or
// "empty": the caller decides what a failure means, with the system's own error number at hand
// for the messages and the error report.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// Why a file-system call failed.
struct FsError {
  enum class Kind {
    kNotFound,  // no such file (or no such directory on the way)
    kInUse,     // another handle holds the file exclusively
    kExists,    // a file of that name is there and was not to be replaced
    kNoReader,  // a FIFO that no process reads yet: opening it to write would wait
    kOther,     // anything else: permissions, I/O errors, a full disk, ...
  };
  FsError() = default;
  FsError(Kind k, int code, std::string system_path = {}, const char* own_reason = nullptr)
      : kind(k), os_code(code), path(std::move(system_path)), reason(own_reason) {}

  Kind kind = Kind::kOther;
  int os_code = 0;  // the system's error number; 0 when the refusal is the tool's own
  // The path the system was asked about, where it is not the one the caller gave (a link
  // followed, a temporary file, the directory a file was to be made in); empty otherwise.
  std::string path;
  // The tool's own reason for a refusal the system did not make (os_code 0): a sentence fragment
  // that cause_text puts in place of the system's description ("symbolic link owned by another
  // user"); null where the system refused. It points to a string literal, never to text built at
  // run time: the error is copied freely and outlives the call that made it, so nothing owns the
  // text and nothing frees it.
  const char* reason = nullptr;

  bool not_found() const { return kind == Kind::kNotFound; }
  bool in_use() const { return kind == Kind::kInUse; }
  bool no_reader() const { return kind == Kind::kNoReader; }
};

// The reason given for a file that is marked read-only (a mode without write bits, the read-only
// attribute): it is never opened for writing nor replaced, by any user.
inline constexpr const char* kReadOnly = "the file is read-only";

// What a "- Cause: " line says of a failure: the system's own description of its error number
// (or the tool's own reason), then the path the system was asked about in parentheses, where
// there is one ("Permission denied (concord/)").
std::string cause_text(const FsError& error);
// The system's own description of one of its error numbers (strerror, FormatMessage); each
// host has its own.
std::string os_error_text(int os_code);

// The outcome of a call that gives nothing back: done, or the reason it was not.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(FsError error) : error_(error), failed_(true) {}  // NOLINT: implicit by design
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const FsError& error() const { return error_; }

 private:
  FsError error_{};
  bool failed_ = false;
};

// A value, or the reason there is none.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT: implicit by design
  Result(FsError error) : v_(error) {}       // NOLINT
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& operator*() { return std::get<0>(v_); }
  const T& operator*() const { return std::get<0>(v_); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& value() { return std::get<0>(v_); }
  const FsError& error() const { return std::get<1>(v_); }
  Status status() const { return ok() ? Status() : Status(error()); }

 private:
  std::variant<T, FsError> v_;
};

struct FileIdentity;

struct File {
  virtual ~File() = default;  // closes the file
  // Bytes that arrived: fewer than asked only at the end of the file.
  virtual Result<std::size_t> read(std::span<std::uint8_t> into) = 0;
  // All the bytes went out, or the reason (a full disk, a file-size limit, ...). Some of them
  // may have been written when it fails.
  virtual Status write(std::span<const std::uint8_t> from) = 0;
  virtual Status seek(std::uint64_t offset) = 0;
  virtual Result<std::uint64_t> size() = 0;
  // Everything written so far is on the disk (fsync).
  virtual Status flush() = 0;
  // The file this handle has open, as it is now: whatever its name names meanwhile. Files that
  // are not the host's (a stage's own buffers) have none.
  virtual Result<FileIdentity> identity();
};

// What a committed replacement kept of the old file's owner and group (a new file has nothing
// to keep: kKept). Only the owner, or root, may change them; a member of the file's group keeps
// at least the group, so that the other members can still read the file.
enum class Ownership { kKept, kGroupKept, kLost };

// What a commit found of the file it replaced, and kept of it.
struct Committed {
  Ownership ownership = Ownership::kKept;
  // The names (hard links) the replaced file had, 0 where there was none: the other names stay
  // on the old contents.
  std::uint64_t old_names = 0;
};

// What an existence test found out.
struct Existence {
  enum class Answer { kYes, kNo, kCannotTell };
  Answer answer = Answer::kNo;
  FsError error{};  // why, for kCannotTell

  bool yes() const { return answer == Answer::kYes; }
  bool no() const { return answer == Answer::kNo; }
  bool cannot_tell() const { return answer == Answer::kCannotTell; }
};

// Which file a path names, and in which version: the file itself (device and file number), its
// size, when it was last written and when its entry last changed, in nanoseconds (as fine as the
// host keeps the time). A file replaced by another or written to since differs in one of them,
// also when the writer put the old size and time stamp back: that changes the change time.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;  // 0 where the host keeps no change time
  bool operator==(const FileIdentity&) const = default;
};

// How a replacement takes its name.
enum class Naming {
  kReplace,  // over any file of that name, atomically
  kNew,      // only where no file has the name; else it fails with kExists, the file untouched
};

// A new file that takes the place of `target` only when committed. Until then `target` is
// untouched; dropping it uncommitted (failure, break) removes it. What a kill leaves depends on
// the host; the implementations say.
struct ReplacementFile : File {
  // Takes the exclusive hold that open_exclusive takes, on this new file, so that it is already
  // held when it appears under the target's name.
  virtual Status lock() = 0;
  // Flushes, then gives the file the target's name (following a symbolic link, keeping the old
  // file's permissions, and its owner and group as far as allowed). On a failure the target is
  // as it was. The handle stays open on the file, now under the target's name, and keeps its
  // hold.
  virtual Result<Committed> commit(Naming naming = Naming::kReplace) = 0;
};

// A path component that matched several names of its directory differing only in letter case.
struct CaseChoice {
  std::string written;  // the path as given, up to that component
  std::string taken;    // as the host names it: the first of the names in byte order
};

// Every call is pure, so that each host and fake decides each one; a decorator starts from
// FileSystemWrapper (platform/file_system_wrapper.h), which forwards them all.
struct FileSystem {
  virtual ~FileSystem() = default;
  // Yes for a file; no for no such file (or a directory); cannot tell for any other failure.
  virtual Existence exists(const std::string& path) = 0;
  // Size from the directory entry; kNotFound when there is no such file.
  virtual Result<std::uint64_t> file_size(const std::string& path) = 0;
  // The file the path names now; kNotFound when there is none.
  virtual Result<FileIdentity> identity(const std::string& path) = 0;
  // Read-only, shared with other programs.
  virtual Result<std::unique_ptr<File>> open_read(const std::string& path) = 0;
  // Read and write, shared, positioned at the start, contents kept; kInUse while another handle
  // holds the file exclusively.
  virtual Result<std::unique_ptr<File>> open_update(const std::string& path) = 0;
  // Read and write for this process alone: fails at once with kInUse while another handle holds
  // the file exclusively, and holds it until the handle is dropped.
  virtual Result<std::unique_ptr<File>> open_exclusive(const std::string& path) = 0;
  // For adding to the end, created when missing, never emptied: every write goes to the end of
  // the file as it is then, also when other processes add to it at the same time.
  virtual Result<std::unique_ptr<File>> open_append(const std::string& path) = 0;
  // The same, except that a FIFO that no process reads yet is not waited for: it fails at once
  // with kNoReader, and the caller decides how to wait. Hosts without such files open as
  // open_append does.
  virtual Result<std::unique_ptr<File>> open_append_now(const std::string& path) = 0;
  // A replacement for `target` in the same directory.
  virtual Result<std::unique_ptr<ReplacementFile>> create_replacement(
      const std::string& target) = 0;
  // Whether create_replacement could make a replacement for `target`, answered without making,
  // naming or removing any file (a dry run's look). Hosts that cannot tell otherwise make one
  // and drop it.
  virtual Status can_replace(const std::string& target) {
    return create_replacement(target).status();
  }
  // The choices among names differing only in letter case made since the last call, each path
  // once per file system; the caller reports them. Hosts whose names ignore case make none.
  virtual std::vector<CaseChoice> take_case_choices() = 0;
};

}  // namespace platform

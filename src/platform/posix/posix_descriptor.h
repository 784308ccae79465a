#pragma once
// What the POSIX file system's parts share: error numbers as failures, the one checked open,
// and an open file as an owned descriptor. Internal to src/platform/posix/.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/file_system.h"
#include "platform/posix/console_guard.h"

namespace platform::posix_fs {

FsError error_of(int code);
inline FsError last_error() { return error_of(errno); }
FileIdentity identity_of(const struct stat& st);

// Which files an open takes.
enum class Kinds {
  kRegular,  // regular files only: a device, FIFO or socket is refused, and never waited on
  kAny,      // anything but a directory (a log may be a FIFO or /dev/stdout)
};

// An open descriptor of a file (not a directory), or why not: `name` opened relative to the
// directory `dir` (AT_FDCWD: the current one).
Result<int> open_file_at(int dir, const std::string& name, int flags, mode_t mode = 0,
                         Kinds kinds = Kinds::kRegular);
inline Result<int> open_file(const std::string& path, int flags, mode_t mode = 0,
                             Kinds kinds = Kinds::kRegular) {
  return open_file_at(AT_FDCWD, path, flags, mode, kinds);
}

// An owned descriptor, closed when dropped.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Where a file the run writes lies: the directory that holds it, open, and its name there. Every
// look and every change goes through that directory's handle, so that a rename by somebody else
// after the look cannot send the change elsewhere.
struct Place {
  Descriptor dir;
  std::string name;  // one component
  std::string path;  // the path as followed, for messages
  // `name` is a link of /proc that names no path (a descriptor's "pipe:[...]", a deleted file):
  // only the kernel can go on from it, so it is opened following it. Nobody else can rename in
  // those directories.
  bool through_proc = false;
  // What the name showed, not followed: nothing (a file yet to be made), else its file.
  bool found = false;
  struct stat st {};
};

// Reaches the last component of `path`, following the links on the way as far as the run may
// follow them when it writes there: its own and root's, and another user's only into what that
// user owns (for a file yet to be made: the directory it would be made in). Each component is
// opened relative to the one before without following a link; a link's owner is read from the
// link itself and its target from that same link. Any other link is refused with its path, so
// that a run (as root above all) never writes where somebody else's link sends it.
Result<Place> reach_to_write(const std::string& path);

// Opens the file at `place` without following a link (except through /proc), and only when it
// is still the file reach_to_write found there: with O_CREAT where nothing was found, the file
// is made new (O_EXCL). `stale` is set where a name changed in between: reach it again.
Result<int> open_at(const Place& place, int flags, mode_t mode, Kinds kinds, bool& stale);

// Reaches `path` and opens it as open_at does, again where a name changed in between, a few
// times; the place comes back with the descriptor.
Result<int> open_to_write(const std::string& path, int flags, mode_t mode, Kinds kinds,
                          Place* reached = nullptr);

// The reason given for a link the run may not follow.
inline constexpr const char* kForeignLink = "symbolic link owned by another user";

// The common part of every open file: an owned descriptor.
template <class Base>
class DescriptorFile : public Base {
 public:
  explicit DescriptorFile(int fd) : fd_(fd) {}
  ~DescriptorFile() override { ::close(fd_); }
  DescriptorFile(const DescriptorFile&) = delete;
  DescriptorFile& operator=(const DescriptorFile&) = delete;

  Result<std::size_t> read(std::span<std::uint8_t> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const ssize_t n = ::read(fd_, into.data() + done, into.size() - done);
      // Interrupted by a break signal: a failure, and the run ends at its next message.
      if (n < 0 && errno == EINTR && !break_signal_arrived()) continue;
      if (n < 0) return last_error();
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  Status write(std::span<const std::uint8_t> from) override {
    std::size_t done = 0;
    while (done < from.size()) {
      const ssize_t n = ::write(fd_, from.data() + done, from.size() - done);
      if (n < 0 && errno == EINTR && !break_signal_arrived()) continue;
      if (n < 0) return last_error();
      if (n == 0) return error_of(ENOSPC);
      done += static_cast<std::size_t>(n);
    }
    return {};
  }

  Status seek(std::uint64_t offset) override {
    if (offset > static_cast<std::uint64_t>(LLONG_MAX)) return error_of(EINVAL);
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return last_error();
    return {};
  }
  Result<std::uint64_t> size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return last_error();
    return static_cast<std::uint64_t>(st.st_size);
  }
  Status flush() override {
    if (::fsync(fd_) != 0) return last_error();
    return {};
  }
  Result<FileIdentity> identity() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return last_error();
    return identity_of(st);
  }

 protected:
  int fd_;
};

using PosixFile = DescriptorFile<File>;

}  // namespace platform::posix_fs

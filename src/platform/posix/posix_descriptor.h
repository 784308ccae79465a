#pragma once
// What the POSIX file system's parts share: error numbers as failures, the one checked open,
// and an open file as an owned descriptor. Internal to src/platform/posix/.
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

// Which files an open takes.
enum class Kinds {
  kRegular,  // regular files only: a device, FIFO or socket is refused, and never waited on
  kAny,      // anything but a directory (a log may be a FIFO or /dev/stdout)
};

// An open descriptor of a file (not a directory), or why not.
Result<int> open_file(const std::string& path, int flags, mode_t mode = 0,
                      Kinds kinds = Kinds::kRegular);

// A path with the symbolic links on it followed.
struct Followed {
  std::string path;  // no link on it; or, where `through_proc`, the last link
  bool through_proc = false;  // a /proc link that names no path (a pipe, a deleted file)
};
// Follows the links on `path` that the run may follow when it writes there: its own, root's, and
// another user's only into what that user owns. Any other link is refused with its path, so that
// a run (as root above all) never writes where somebody else's link sends it.
Result<Followed> follow_own_links(const std::string& path);

// "dir/" of "dir/name", "" for a bare name.
std::string directory_part(const std::string& path);
std::string name_part(const std::string& path);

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

 protected:
  int fd_;
};

using PosixFile = DescriptorFile<File>;

}  // namespace platform::posix_fs

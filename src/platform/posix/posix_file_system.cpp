#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/posix/posix_descriptor.h"
#include "platform/posix/posix_read_only.h"

namespace platform {
namespace posix_fs {

FsError error_of(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return {FsError::Kind::kNotFound, code};
    case EWOULDBLOCK:
      return {FsError::Kind::kInUse, code};
    case EEXIST:
      return {FsError::Kind::kExists, code};
    default:
      return {FsError::Kind::kOther, code};
  }
}

FileIdentity identity_of(const struct stat& st) {
  auto nanoseconds = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim),
                      nanoseconds(st.st_ctim)};
}

Result<int> open_file_at(int dir, const std::string& name, int flags, mode_t mode, Kinds kinds) {
  // Opening a FIFO without a partner would block: without waiting, then looked at.
  const int wait_flag = kinds == Kinds::kRegular ? O_NONBLOCK : 0;
  int fd;
  do {
    fd = ::openat(dir, name.c_str(), flags | O_CLOEXEC | wait_flag, mode);
  } while (fd < 0 && errno == EINTR && !break_signal_arrived());
  if (fd < 0) return last_error();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const FsError error = last_error();
    ::close(fd);
    return error;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return error_of(EISDIR);
  }
  if (kinds == Kinds::kRegular) {
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      return error_of(ENODEV);
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
      const FsError error = last_error();
      ::close(fd);
      return error;
    }
  }
  return fd;
}

}  // namespace posix_fs

using posix_fs::error_of;
using posix_fs::Kinds;
using posix_fs::last_error;
using posix_fs::open_file;
using posix_fs::open_to_write;
using posix_fs::Place;
using posix_fs::PosixFile;

Existence PosixFileSystem::exists(const std::string& path) {
  const auto host_path = resolve(path);
  if (!host_path) return {Existence::Answer::kCannotTell, host_path.error()};
  struct stat st {};
  if (::stat(host_path->c_str(), &st) == 0)
    return {S_ISDIR(st.st_mode) ? Existence::Answer::kNo : Existence::Answer::kYes, {}};
  const FsError error = last_error();
  if (error.not_found()) return {Existence::Answer::kNo, error};
  return {Existence::Answer::kCannotTell, error};
}

Result<std::uint64_t> PosixFileSystem::file_size(const std::string& path) {
  const auto host_path = resolve(path);
  if (!host_path) return host_path.error();
  struct stat st {};
  if (::stat(host_path->c_str(), &st) != 0) return last_error();
  if (S_ISDIR(st.st_mode)) return error_of(EISDIR);
  if (!S_ISREG(st.st_mode)) return error_of(ENODEV);  // a device or FIFO has no size to read
  return static_cast<std::uint64_t>(st.st_size);
}

Result<FileIdentity> PosixFileSystem::identity(const std::string& path) {
  struct stat st {};
  const auto host_path = resolve(path);
  if (!host_path) return host_path.error();
  if (::stat(host_path->c_str(), &st) != 0) return last_error();
  return posix_fs::identity_of(st);
}

Result<std::unique_ptr<File>> PosixFileSystem::open_read(const std::string& path) {
  const auto host_path = resolve(path);
  if (!host_path) return host_path.error();
  const auto fd = open_file(*host_path, O_RDONLY);
  if (!fd) return fd.error();
  return std::unique_ptr<File>(std::make_unique<PosixFile>(*fd));
}

Result<std::unique_ptr<File>> PosixFileSystem::open_update(const std::string& path) {
  const auto host_path = resolve(path);
  if (!host_path) return host_path.error();
  if (const Status writable = posix_fs::refuse_read_only(*host_path); !writable)
    return writable.error();
  const auto fd = open_to_write(*host_path, O_RDWR, 0, Kinds::kRegular);
  if (!fd) return fd.error();
  // Shared use gives way to an exclusive holder, as a sharing-mode open does.
  if (::flock(*fd, LOCK_SH | LOCK_NB) != 0) {
    const FsError error = last_error();
    ::close(*fd);
    return error;
  }
  ::flock(*fd, LOCK_UN);
  return std::unique_ptr<File>(std::make_unique<PosixFile>(*fd));
}

Result<std::unique_ptr<File>> PosixFileSystem::open_exclusive(const std::string& path) {
  const auto resolved = resolve(path);
  if (!resolved) return resolved.error();
  const std::string& host_path = *resolved;
  if (const Status writable = posix_fs::refuse_read_only(host_path); !writable)
    return writable.error();
  // A holder may replace the file by rename and let go of the old one between our open and our
  // lock; we would then hold a file that no longer has the name. Then open it again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    Place place;
    const auto fd = open_to_write(host_path, O_RDWR, 0, Kinds::kRegular, &place);
    if (!fd) return fd.error();
    if (::flock(*fd, LOCK_EX | LOCK_NB) != 0) {
      const FsError error = last_error();
      ::close(*fd);
      return error;
    }
    struct stat held {
    }, named{};
    if (::fstat(*fd, &held) == 0 &&
        ::fstatat(place.dir.get(), place.name.c_str(), &named,
                  place.through_proc ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return std::unique_ptr<File>(std::make_unique<PosixFile>(*fd));
    ::close(*fd);
  }
  return error_of(EWOULDBLOCK);  // replaced under our hands again and again: someone holds it
}

Result<std::unique_ptr<File>> PosixFileSystem::open_append(const std::string& path) {
  const auto host_path = resolve(path);
  if (!host_path) return host_path.error();
  const auto fd = open_to_write(*host_path, O_WRONLY | O_APPEND | O_CREAT, 0666, Kinds::kAny);
  if (!fd) return fd.error();
  return std::unique_ptr<File>(std::make_unique<PosixFile>(*fd));
}

Result<std::unique_ptr<File>> PosixFileSystem::open_append_now(const std::string& path) {
  const auto resolved = resolve(path);
  if (!resolved) return resolved.error();
  const std::string& host_path = *resolved;
  const auto fd =
      open_to_write(host_path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, 0666, Kinds::kAny);
  if (!fd) {
    // Only a FIFO without a reader refuses a writer with ENXIO (a device without its hardware
    // does too, and is no FIFO).
    struct stat st {};
    if (fd.error().os_code == ENXIO && ::stat(host_path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
      return FsError{FsError::Kind::kNoReader, ENXIO};
    return fd.error();
  }
  // Open: from now on a write waits for the reader, as on a FIFO opened the waiting way.
  const int status = ::fcntl(*fd, F_GETFL);
  if (status < 0 || ::fcntl(*fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    const FsError error = last_error();
    ::close(*fd);
    return error;
  }
  return std::unique_ptr<File>(std::make_unique<PosixFile>(*fd));
}

}  // namespace platform

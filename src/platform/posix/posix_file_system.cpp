#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

#include "base/text.h"
#include "platform/posix/console_guard.h"

namespace platform {
namespace {

// The entry of `dir` that equals `name` ignoring case; the lowest in byte order when several do,
// so that the choice does not depend on the order the directory lists them in.
std::optional<std::string> match_ignoring_case(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  const std::string wanted = base::upper(name);
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(d)) {
    const std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (base::upper(candidate) == wanted && (!best || candidate < *best)) best = candidate;
  }
  ::closedir(d);
  return best;
}

// "dir/" of "dir/name", "" for a bare name.
std::string directory_part(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_part(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at (which need not exist): replacing that file keeps
// the links pointing where they pointed.
std::string follow_links(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) break;
    const std::string link(target, static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : directory_part(path) + link;
  }
  return path;
}

bool is_directory(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// An open descriptor of a file (not a directory), or -1.
int open_file(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR && !break_signal_arrived());
  if (fd >= 0 && is_directory(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void close_keeping_errno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

// A name in `dir` (with its "/") that no file has, for a temporary file beside `name`.
std::string temporary_name(const std::string& dir, const std::string& name) {
  static unsigned counter = 0;
  return dir + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
         ".tmp";
}

void sync_directory(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// An unnamed file can only be given a name through its /proc/self/fd link.
bool proc_fd_links_available() {
  static const bool available = ::access("/proc/self/fd", X_OK) == 0;
  return available;
}

// The common part of every open file: an owned descriptor.
template <class Base>
class DescriptorFile : public Base {
 public:
  explicit DescriptorFile(int fd) : fd_(fd) {}
  ~DescriptorFile() override { ::close(fd_); }
  DescriptorFile(const DescriptorFile&) = delete;
  DescriptorFile& operator=(const DescriptorFile&) = delete;

  std::size_t read(std::span<std::uint8_t> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const ssize_t n = ::read(fd_, into.data() + done, into.size() - done);
      // Interrupted by a break signal: the bytes so far, and the run ends at its next message.
      if (n < 0 && errno == EINTR && !break_signal_arrived()) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  std::size_t write(std::span<const std::uint8_t> from) override {
    std::size_t done = 0;
    while (done < from.size()) {
      const ssize_t n = ::write(fd_, from.data() + done, from.size() - done);
      if (n < 0 && errno == EINTR && !break_signal_arrived()) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  bool seek(std::uint64_t offset) override {
    if (offset > static_cast<std::uint64_t>(LLONG_MAX)) return false;
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
  }
  bool seek_end() override { return ::lseek(fd_, 0, SEEK_END) >= 0; }
  std::uint64_t size() override {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  }
  bool truncate(std::uint64_t size) override {
    if (size > static_cast<std::uint64_t>(LLONG_MAX)) return false;
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
  }
  bool flush() override { return ::fsync(fd_) == 0; }

 protected:
  int fd_;
};

using PosixFile = DescriptorFile<File>;

class PosixReplacement : public DescriptorFile<ReplacementFile> {
 public:
  // `temporary` is the file's name while uncommitted, empty for an unnamed file.
  PosixReplacement(int fd, std::string target, std::string temporary)
      : DescriptorFile(fd), target_(std::move(target)), temporary_(std::move(temporary)) {}
  ~PosixReplacement() override {
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  }

  bool lock() override { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

  bool commit() override {
    if (committed_ || ::fsync(fd_) != 0) return false;
    struct stat old {};
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    if (replacing) {
      // Owner first: changing it may clear set-id bits that the mode then restores. Only root
      // (or an owner changing to one of its groups) may change it; otherwise the new file is
      // the user's own, as any editor would leave it.
      [[maybe_unused]] const int owner_kept = ::fchown(fd_, old.st_uid, old.st_gid);
      if (::fchmod(fd_, old.st_mode & 07777) != 0) return false;
    }
    if (!temporary_.empty()) {
      if (::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
    } else if (!name_unnamed(replacing)) {
      return false;
    }
    committed_ = true;
    // The rename has happened; failing to make it durable cannot undo it, so it is not a failure.
    sync_directory(directory_part(target_));
    return true;
  }

 private:
  // Gives the unnamed file the target's name: directly when there is no target (linkat does not
  // replace), else through a temporary name and a rename over the target.
  bool name_unnamed(bool replacing) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    auto link_as = [&](const std::string& name) {
      return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (!replacing) {
      if (link_as(target_)) return true;
      if (errno != EEXIST) return false;
    }
    const std::string dir = directory_part(target_), name = name_part(target_);
    std::string temporary;
    do {
      temporary = temporary_name(dir, name);
      if (link_as(temporary)) break;
      if (errno != EEXIST) return false;
    } while (true);
    if (::rename(temporary.c_str(), target_.c_str()) != 0) {
      ::unlink(temporary.c_str());
      return false;
    }
    return true;
  }

  std::string target_;
  std::string temporary_;
  bool committed_ = false;
};

}  // namespace

std::string PosixFileSystem::resolve(const std::string& path) {
  std::string given = path;
  std::replace(given.begin(), given.end(), '\\', '/');
  std::string out;
  std::size_t at = 0;
  if (!given.empty() && given[0] == '/') {
    out = "/";
    at = 1;
  }
  while (at <= given.size()) {
    std::size_t end = given.find('/', at);
    if (end == std::string::npos) end = given.size();
    std::string component = given.substr(at, end - at);
    if (!component.empty() && component != "." && component != "..") {
      struct stat st {};
      if (::lstat((out + component).c_str(), &st) != 0 && errno == ENOENT) {
        if (auto match = match_ignoring_case(out.empty() ? "." : out, component))
          component = *match;
      }
    }
    out += component;
    if (end < given.size()) out += '/';
    at = end + 1;
  }
  return out;
}

bool PosixFileSystem::exists(const std::string& path) {
  struct stat st {};
  return ::stat(resolve(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> PosixFileSystem::file_size(const std::string& path) {
  struct stat st {};
  if (::stat(resolve(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::unique_ptr<File> PosixFileSystem::open_read(const std::string& path) {
  const int fd = open_file(resolve(path), O_RDONLY);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFile>(fd);
}

std::unique_ptr<File> PosixFileSystem::open_update(const std::string& path) {
  const int fd = open_file(resolve(path), O_RDWR);
  if (fd < 0) return nullptr;
  // Shared use gives way to an exclusive holder, as a sharing-mode open does.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    close_keeping_errno(fd);
    return nullptr;
  }
  ::flock(fd, LOCK_UN);
  return std::make_unique<PosixFile>(fd);
}

std::unique_ptr<File> PosixFileSystem::open_exclusive(const std::string& path) {
  const std::string host_path = resolve(path);
  // A holder may replace the file by rename and let go of the old one between our open and our
  // lock; we would then hold a file that no longer has the name. Then open it again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = open_file(host_path, O_RDWR);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close_keeping_errno(fd);
      return nullptr;
    }
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && ::stat(host_path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return std::make_unique<PosixFile>(fd);
    ::close(fd);
  }
  return nullptr;
}

bool PosixFileSystem::in_use(const std::string& path) {
  const int fd = open_file(resolve(path), O_RDONLY);
  if (fd < 0) return false;
  const bool refused = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // also lets go of the shared lock if it was granted
  return refused;
}

std::unique_ptr<File> PosixFileSystem::create(const std::string& path) {
  const int fd = open_file(resolve(path), O_RDWR | O_CREAT, 0666);
  if (fd < 0) return nullptr;
  // Emptying a file that another handle holds exclusively would destroy its owner's data.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
    close_keeping_errno(fd);
    return nullptr;
  }
  ::flock(fd, LOCK_UN);
  return std::make_unique<PosixFile>(fd);
}

std::unique_ptr<ReplacementFile> PosixFileSystem::create_replacement(const std::string& target) {
  const std::string final_target = follow_links(resolve(target));
  const std::string dir = directory_part(final_target);
  if (options_.unnamed_replacements && proc_fd_links_available()) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) return std::make_unique<PosixReplacement>(fd, final_target, "");
  }
  // Named fallback (file systems without O_TMPFILE): the name is removed again when dropped.
  const std::string name = name_part(final_target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = temporary_name(dir, name);
    const int fd = open_file(temporary, O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) return std::make_unique<PosixReplacement>(fd, final_target, temporary);
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

bool PosixFileSystem::remove(const std::string& path) {
  return ::unlink(resolve(path).c_str()) == 0;
}

}  // namespace platform

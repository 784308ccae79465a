#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

#include "base/text.h"
#include "platform/posix/console_guard.h"

namespace platform {
namespace {

// The entries of `dir` that equal `name` ignoring case, in byte order, so that the choice does
// not depend on the order the directory lists them in.
std::vector<std::string> matches_ignoring_case(const std::string& dir, const std::string& name) {
  std::vector<std::string> out;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  const std::string wanted = base::upper(name);
  while (const dirent* entry = ::readdir(d)) {
    const std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (base::upper(candidate) == wanted) out.push_back(candidate);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

bool entry_exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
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

FsError last_error() { return error_of(errno); }

// Which files an open takes.
enum class Kinds {
  kRegular,  // regular files only: a device, FIFO or socket is refused, and never waited on
  kAny,      // anything but a directory (a log may be a FIFO or /dev/stdout)
};

// An open descriptor of a file (not a directory), or why not.
Result<int> open_file(const std::string& path, int flags, mode_t mode = 0,
                      Kinds kinds = Kinds::kRegular) {
  // Opening a FIFO without a partner would block: without waiting, then looked at.
  const int wait_flag = kinds == Kinds::kRegular ? O_NONBLOCK : 0;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | wait_flag, mode);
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

// Replacements that are not unnamed files carry the writer's process id in their names,
// ".NAME.PID-N.tmp", so that a later run can tell its own leftovers from a live writer's.
std::string temporary_name(const std::string& dir, const std::string& name) {
  static unsigned counter = 0;
  return dir + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
         ".tmp";
}

// The process id in a temporary name made by temporary_name for `name`, or 0.
pid_t writer_of(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  if (entry.size() <= prefix.size() + 4 || entry.compare(0, prefix.size(), prefix) != 0 ||
      entry.compare(entry.size() - 4, 4, ".tmp") != 0)
    return 0;
  const std::string rest = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
  const auto dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9) return 0;
  pid_t pid = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (i == dash) continue;
    if (rest[i] < '0' || rest[i] > '9') return 0;
    if (i < dash) pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

// Removes the temporary files for `name` in `dir` whose writer has ended (killed between
// creating its replacement and renaming it). A process that is still there, or whose id has
// been given to another process since, keeps its file; so does one of the same id on another
// machine sharing the directory, which cannot be told apart and is left alone only by luck: its
// rename then fails and that run reports it.
void remove_stale_temporaries(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  while (const dirent* entry = ::readdir(d)) {
    const pid_t pid = writer_of(entry->d_name, name);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlink((dir + entry->d_name).c_str());
  }
  ::closedir(d);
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

class PosixReplacement : public DescriptorFile<ReplacementFile> {
 public:
  // `temporary` is the file's name while uncommitted, empty for an unnamed file.
  PosixReplacement(int fd, std::string target, std::string temporary)
      : DescriptorFile(fd), target_(std::move(target)), temporary_(std::move(temporary)) {}
  ~PosixReplacement() override {
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  }

  Status lock() override {
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return last_error();
    return {};
  }

  Result<Ownership> commit(Naming naming) override {
    if (committed_) return error_of(EINVAL);
    if (::fsync(fd_) != 0) return last_error();
    struct stat old {};
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    if (!replacing && errno != ENOENT) return last_error();
    if (replacing && naming == Naming::kNew) return error_of(EEXIST);
    Ownership ownership = Ownership::kKept;
    if (replacing) {
      ownership = keep_owner(old);
      if (::fchmod(fd_, old.st_mode & 07777) != 0) return last_error();
    }
    const Status named = temporary_.empty() ? name_unnamed(naming) : name_temporary(naming);
    if (!named) return named.error();
    committed_ = true;
    // The rename has happened; failing to make it durable cannot undo it, so it is not a failure.
    sync_directory(directory_part(target_));
    return ownership;
  }

 private:
  // Owner first: changing it may clear set-id bits that the mode then restores. Only root may
  // give the file away; a member of the old file's group may at least give it that group.
  Ownership keep_owner(const struct stat& old) {
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
      [[maybe_unused]] const int group_kept = ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
    }
    struct stat now {};
    if (::fstat(fd_, &now) != 0) return Ownership::kLost;
    if (now.st_gid != old.st_gid) return Ownership::kLost;
    return now.st_uid == old.st_uid ? Ownership::kKept : Ownership::kGroupKept;
  }

  // Renames the temporary over the target, or, for a new file, gives it the name only where
  // none exists: a rename that does not replace, else a hard link (where the file system has no
  // such rename), which also fails when the name is taken.
  Status name_temporary(Naming naming) {
    if (naming == Naming::kReplace) {
      if (::rename(temporary_.c_str(), target_.c_str()) != 0) return last_error();
      return {};
    }
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0)
      return {};
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return last_error();
    if (::link(temporary_.c_str(), target_.c_str()) != 0) return last_error();
    ::unlink(temporary_.c_str());
    return {};
  }

  // Gives the unnamed file the target's name: directly when it is to be new (linkat does not
  // replace), else through a temporary name and a rename over the target.
  Status name_unnamed(Naming naming) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    auto link_as = [&](const std::string& name) {
      return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (naming == Naming::kNew) {
      if (!link_as(target_)) return last_error();
      return {};
    }
    const std::string dir = directory_part(target_), name = name_part(target_);
    std::string temporary;
    do {
      temporary = temporary_name(dir, name);
      if (link_as(temporary)) break;
      if (errno != EEXIST) return last_error();
    } while (true);
    if (::rename(temporary.c_str(), target_.c_str()) != 0) {
      const FsError error = last_error();
      ::unlink(temporary.c_str());
      return error;
    }
    return {};
  }

  std::string target_;
  std::string temporary_;
  bool committed_ = false;
};

}  // namespace

std::string PosixFileSystem::resolve(const std::string& path) {
  std::string given = path;
  std::replace(given.begin(), given.end(), '\\', '/');
  // "D:MAREAS.DAT" names a file in drive D:'s directory, as "D:\\MAREAS.DAT" does.
  if (given.size() >= 2 && given[1] == ':' && std::isalpha(static_cast<unsigned char>(given[0])) &&
      (given.size() == 2 || given[2] != '/'))
    given.insert(2, "/");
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
    // The spelling as written wins, then the upper-cased one the tool's own names use, then any.
    if (!component.empty() && component != "." && component != ".." &&
        !entry_exists(out + component)) {
      const std::string up = base::upper(component);
      if (up != component && entry_exists(out + up)) {
        component = up;
      } else if (const auto found = matches_ignoring_case(out.empty() ? "." : out, component);
                 !found.empty()) {
        if (found.size() > 1 && noted_.insert(given.substr(0, end)).second)
          choices_.push_back({given.substr(0, end), out + found.front()});
        component = found.front();
      }
    }
    out += component;
    if (end < given.size()) out += '/';
    at = end + 1;
  }
  return out;
}

std::vector<CaseChoice> PosixFileSystem::take_case_choices() { return std::exchange(choices_, {}); }

Existence PosixFileSystem::exists(const std::string& path) {
  struct stat st {};
  if (::stat(resolve(path).c_str(), &st) == 0)
    return {S_ISDIR(st.st_mode) ? Existence::Answer::kNo : Existence::Answer::kYes, {}};
  const FsError error = last_error();
  if (error.not_found()) return {Existence::Answer::kNo, error};
  return {Existence::Answer::kCannotTell, error};
}

Result<std::uint64_t> PosixFileSystem::file_size(const std::string& path) {
  struct stat st {};
  if (::stat(resolve(path).c_str(), &st) != 0) return last_error();
  if (S_ISDIR(st.st_mode)) return error_of(EISDIR);
  if (!S_ISREG(st.st_mode)) return error_of(ENODEV);  // a device or FIFO has no size to read
  return static_cast<std::uint64_t>(st.st_size);
}

Result<std::unique_ptr<File>> PosixFileSystem::open_read(const std::string& path) {
  const auto fd = open_file(resolve(path), O_RDONLY);
  if (!fd) return fd.error();
  return std::unique_ptr<File>(std::make_unique<PosixFile>(*fd));
}

Result<std::unique_ptr<File>> PosixFileSystem::open_update(const std::string& path) {
  const auto fd = open_file(resolve(path), O_RDWR);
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
  const std::string host_path = resolve(path);
  // A holder may replace the file by rename and let go of the old one between our open and our
  // lock; we would then hold a file that no longer has the name. Then open it again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const auto fd = open_file(host_path, O_RDWR);
    if (!fd) return fd.error();
    if (::flock(*fd, LOCK_EX | LOCK_NB) != 0) {
      const FsError error = last_error();
      ::close(*fd);
      return error;
    }
    struct stat held {
    }, named{};
    if (::fstat(*fd, &held) == 0 && ::stat(host_path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return std::unique_ptr<File>(std::make_unique<PosixFile>(*fd));
    ::close(*fd);
  }
  return error_of(EWOULDBLOCK);  // replaced under our hands again and again: someone holds it
}

Result<std::unique_ptr<File>> PosixFileSystem::open_append(const std::string& path) {
  const auto fd = open_file(resolve(path), O_WRONLY | O_APPEND | O_CREAT, 0666, Kinds::kAny);
  if (!fd) return fd.error();
  return std::unique_ptr<File>(std::make_unique<PosixFile>(*fd));
}

Result<std::unique_ptr<ReplacementFile>> PosixFileSystem::create_replacement(
    const std::string& target) {
  const std::string final_target = follow_links(resolve(target));
  // Only a regular file is replaced: a rename over a device node or FIFO would replace the node.
  struct stat st {};
  if (::stat(final_target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return error_of(ENODEV);
  const std::string dir = directory_part(final_target);
  const std::string name = name_part(final_target);
  remove_stale_temporaries(dir, name);
  if (options_.unnamed_replacements && proc_fd_links_available()) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0)
      return std::unique_ptr<ReplacementFile>(
          std::make_unique<PosixReplacement>(fd, final_target, ""));
  }
  // Named fallback (file systems without O_TMPFILE): the name is removed again when dropped,
  // and by a later run when a kill came first.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = temporary_name(dir, name);
    const auto fd = open_file(temporary, O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd)
      return std::unique_ptr<ReplacementFile>(
          std::make_unique<PosixReplacement>(*fd, final_target, temporary));
    if (!(fd.error().kind == FsError::Kind::kExists)) return fd.error();
  }
  return error_of(EEXIST);
}

}  // namespace platform

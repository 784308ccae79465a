// Replacements: a new file that takes the target's name only when committed.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <utility>

#include "platform/posix/posix_descriptor.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_read_only.h"

namespace platform {
namespace {

using posix_fs::directory_part;
using posix_fs::DescriptorFile;
using posix_fs::error_of;
using posix_fs::last_error;
using posix_fs::name_part;
using posix_fs::open_file;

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

  Result<Committed> commit(Naming naming) override {
    if (committed_) return error_of(EINVAL);
    if (::fsync(fd_) != 0) return last_error();
    struct stat old {};
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    if (!replacing && errno != ENOENT) return last_error();
    if (replacing && naming == Naming::kNew) return error_of(EEXIST);
    Committed kept;
    if (replacing) {
      kept.ownership = keep_owner(old);
      kept.old_names = old.st_nlink;
      if (::fchmod(fd_, old.st_mode & 07777) != 0) return last_error();
    }
    const Status named = temporary_.empty() ? name_unnamed(naming) : name_temporary(naming);
    if (!named) return named.error();
    committed_ = true;
    // The rename has happened; failing to make it durable cannot undo it, so it is not a failure.
    sync_directory(directory_part(target_));
    return kept;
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

Result<std::unique_ptr<ReplacementFile>> PosixFileSystem::create_replacement(
    const std::string& target) {
  // Replacing the file the links end at keeps them pointing where they pointed; another user's
  // link is not followed.
  const auto resolved = resolve(target);
  if (!resolved) return resolved.error();
  const auto followed = posix_fs::follow_own_links(*resolved);
  if (!followed) return followed.error();
  const std::string& final_target = followed->path;
  // Only a regular file is replaced: a rename over a device node or FIFO would replace the node.
  struct stat st {};
  if (::stat(final_target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return error_of(ENODEV);
  if (const Status writable = posix_fs::refuse_read_only(final_target); !writable)
    return writable.error();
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

// Replacements: a new file that takes the target's name only when committed.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/posix/posix_descriptor.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_read_only.h"
#include "platform/temporary_name.h"

namespace platform {
namespace {

using posix_fs::Descriptor;
using posix_fs::DescriptorFile;
using posix_fs::error_of;
using posix_fs::last_error;
using posix_fs::open_file_at;
using posix_fs::Place;

// A temporary name for `name`, new for every call in this process.
std::string next_temporary_name(const std::string& name) {
  static std::uint64_t counter = 0;
  return temporary_name(std::string_view(name), static_cast<std::uint64_t>(::getpid()), ++counter);
}

// Removes the temporary files for `name` in the directory `dir` whose writer has ended (killed
// between creating its replacement and renaming it). A process that is still there, or whose id
// has been given to another process since, keeps its file; so does one of the same id on another
// machine sharing the directory, which cannot be told apart and is left alone only by luck: its
// rename then fails and that run reports it. Only regular files are removed, never through a
// link.
void remove_stale_temporaries(int dir, const std::string& name) {
  const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* d = ::fdopendir(listed);
  if (!d) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(d)) {
    const std::uint64_t pid =
        temporary_writer(std::string_view(entry->d_name), std::string_view(name));
    if (pid == 0 || pid == static_cast<std::uint64_t>(::getpid())) continue;
    if (pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) continue;
    struct stat st {};
    if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      ::unlinkat(dir, entry->d_name, 0);
  }
  ::closedir(d);
}

void sync_directory(int dir) {
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// An unnamed file can only be given a name through its /proc/self/fd link.
bool proc_fd_links_available() {
  static const bool available = ::access("/proc/self/fd", X_OK) == 0;
  return available;
}

bool trusted(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

class PosixReplacement : public DescriptorFile<ReplacementFile> {
 public:
  // `temporary` is the file's name in the target's directory while uncommitted, empty for an
  // unnamed file.
  PosixReplacement(int fd, Place target, std::string temporary)
      : DescriptorFile(fd), target_(std::move(target)), temporary_(std::move(temporary)) {}
  ~PosixReplacement() override {
    if (!committed_ && !temporary_.empty()) ::unlinkat(dir(), temporary_.c_str(), 0);
  }

  Status lock() override {
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return last_error();
    return {};
  }

  Result<Committed> commit(Naming naming) override {
    if (committed_) return error_of(EINVAL);
    if (::fsync(fd_) != 0) return last_error();
    // The name as it is now, not followed: a link put there since the replacement was made
    // would otherwise hand its own mode and owner to the new file.
    struct stat old {};
    const bool replacing = ::fstatat(dir(), target_.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!replacing && errno != ENOENT) return last_error();
    if (replacing && naming == Naming::kNew) return error_of(EEXIST);
    if (replacing && S_ISLNK(old.st_mode)) {
      if (!trusted(old.st_uid))
        return FsError(FsError::Kind::kOther, 0, target_.path, posix_fs::kForeignLink);
      return error_of(ELOOP);
    }
    if (replacing && !S_ISREG(old.st_mode)) return error_of(ENODEV);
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
    sync_directory(dir());
    return kept;
  }

 private:
  int dir() const { return target_.dir.get(); }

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
  // such rename), which also fails when the name is taken. A rename replaces a name, never
  // follows it.
  Status name_temporary(Naming naming) {
    const char* from = temporary_.c_str();
    const char* to = target_.name.c_str();
    if (naming == Naming::kReplace) {
      if (::renameat(dir(), from, dir(), to) != 0) return last_error();
      return {};
    }
    if (::renameat2(dir(), from, dir(), to, RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return last_error();
    if (::linkat(dir(), from, dir(), to, 0) != 0) return last_error();
    ::unlinkat(dir(), from, 0);
    return {};
  }

  // Gives the unnamed file the target's name: directly when it is to be new (linkat does not
  // replace), else through a temporary name and a rename over the target.
  Status name_unnamed(Naming naming) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    auto link_as = [&](const std::string& name) {
      return ::linkat(AT_FDCWD, self.c_str(), dir(), name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (naming == Naming::kNew) {
      if (!link_as(target_.name)) return last_error();
      return {};
    }
    std::string temporary;
    do {
      temporary = next_temporary_name(target_.name);
      if (link_as(temporary)) break;
      if (errno != EEXIST) return last_error();
    } while (true);
    if (::renameat(dir(), temporary.c_str(), dir(), target_.name.c_str()) != 0) {
      const FsError error = last_error();
      ::unlinkat(dir(), temporary.c_str(), 0);
      return error;
    }
    return {};
  }

  Place target_;
  std::string temporary_;
  bool committed_ = false;
};

// The target reached for a replacement: only a regular file is replaced, as a rename over a
// device node or FIFO would replace the node.
Result<Place> replacement_place(PosixFileSystem& fs, const std::string& target) {
  // Replacing the file the links end at keeps them pointing where they pointed; another user's
  // link is not followed.
  const auto resolved = fs.resolve(target);
  if (!resolved) return resolved.error();
  auto place = posix_fs::reach_to_write(*resolved);
  if (!place) return place.error();
  if (place->through_proc || (place->found && !S_ISREG(place->st.st_mode)))
    return error_of(place->found && S_ISDIR(place->st.st_mode) ? EISDIR : ENODEV);
  if (place->found) {
    if (const Status writable = posix_fs::refuse_read_only_mode(place->st.st_mode); !writable)
      return writable.error();
  }
  return place;
}

// An unnamed file in the directory `dir`, or -1.
int unnamed_file(int dir) { return ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666); }

}  // namespace

Result<std::unique_ptr<ReplacementFile>> PosixFileSystem::create_replacement(
    const std::string& target) {
  auto place = replacement_place(*this, target);
  if (!place) return place.error();
  const int dir = place->dir.get();
  remove_stale_temporaries(dir, place->name);
  if (options_.unnamed_replacements && proc_fd_links_available()) {
    const int fd = unnamed_file(dir);
    if (fd >= 0)
      return std::unique_ptr<ReplacementFile>(
          std::make_unique<PosixReplacement>(fd, std::move(*place), ""));
  }
  // Named fallback (file systems without O_TMPFILE): the name is removed again when dropped,
  // and by a later run when a kill came first.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = next_temporary_name(place->name);
    const auto fd = open_file_at(dir, temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd)
      return std::unique_ptr<ReplacementFile>(
          std::make_unique<PosixReplacement>(*fd, std::move(*place), temporary));
    if (!(fd.error().kind == FsError::Kind::kExists)) return fd.error();
  }
  return error_of(EEXIST);
}

Status PosixFileSystem::can_replace(const std::string& target) {
  auto place = replacement_place(*this, target);
  if (!place) return place.error();
  const int dir = place->dir.get();
  if (options_.unnamed_replacements) {
    const int fd = unnamed_file(dir);
    if (fd >= 0) {
      ::close(fd);
      return {};
    }
  }
  // Where files cannot be made unnamed, the rights to make one are asked for instead.
  if (::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0) return last_error();
  return {};
}

}  // namespace platform

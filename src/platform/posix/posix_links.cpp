// Symbolic links on the way to a file the run writes: followed only where their owner could
// have written the file they lead to himself, and by handles, so that no rename between the look
// and the use changes where the run writes.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <climits>
#include <deque>
#include <vector>

#include "platform/posix/posix_descriptor.h"

namespace platform::posix_fs {
namespace {

constexpr int kMostLinks = 40;   // as the kernel's own limit
constexpr int kMostRetries = 8;  // names changed under the run again and again: it gives up

// The components of a path in order, without empty ones and ".".
std::deque<std::string> components(const std::string& path) {
  std::deque<std::string> out;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    if (!part.empty() && part != ".") out.push_back(std::move(part));
    at = end + 1;
  }
  return out;
}

Result<Descriptor> open_directory(int at, const char* name) {
  int fd;
  do {
    fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_error();
  return Descriptor(fd);
}

bool trusted(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

bool on_proc(int dir) {
  struct statfs fs {};
  return ::fstatfs(dir, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// A link of another user that is being followed: what it leads to must be its owner's. Its
// target is done once the components still to walk are as few as right after the link.
struct Pending {
  uid_t owner;
  std::size_t rest_after;
  std::string link_path;
};

}  // namespace

Result<Place> reach_to_write(const std::string& path) {
  const bool absolute = !path.empty() && path[0] == '/';
  auto start = open_directory(AT_FDCWD, absolute ? "/" : ".");
  if (!start) return start.error();
  Place place;
  place.dir = std::move(*start);
  std::string done = absolute ? "/" : "";  // the directory held, as a path ending in "/"
  std::deque<std::string> rest = components(path);
  if (rest.empty()) return error_of(EISDIR);
  std::vector<Pending> pending;
  int links = 0;
  // What the components of a foreign link's target reached must be the link owner's.
  auto check_pending = [&](uid_t reached_owner) -> Status {
    while (!pending.empty() && pending.back().rest_after >= rest.size()) {
      if (reached_owner != pending.back().owner)
        return FsError(FsError::Kind::kOther, 0, pending.back().link_path, kForeignLink);
      pending.pop_back();
    }
    return {};
  };
  while (!rest.empty()) {
    const std::string part = rest.front();
    rest.pop_front();
    const bool last = rest.empty();
    const std::string here = done + part;
    // The entry itself, a link not followed: what is looked at is what is used.
    int fd;
    do {
      fd = ::openat(place.dir.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      const FsError error = last_error();
      if (!last || error.os_code != ENOENT) return error;
      // A file yet to be made: in the directory held.
      struct stat dir {};
      if (::fstat(place.dir.get(), &dir) != 0) return last_error();
      if (const Status ok = check_pending(dir.st_uid); !ok) return ok.error();
      place.name = part;
      place.path = here;
      return place;
    }
    Descriptor entry(fd);
    struct stat st {};
    if (::fstat(entry.get(), &st) != 0) return last_error();
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMostLinks) return error_of(ELOOP);
      // The target of the very link whose owner was read.
      char text[PATH_MAX];
      const ssize_t n = ::readlinkat(entry.get(), "", text, sizeof text);
      if (n < 0) return last_error();
      if (n == 0 || static_cast<std::size_t>(n) >= sizeof text) return error_of(ENAMETOOLONG);
      const std::string target(text, static_cast<std::size_t>(n));
      if (last && on_proc(place.dir.get()) && trusted(st.st_uid)) {
        // "pipe:[...]" or "/path (deleted)" names nothing to walk to; the kernel goes straight
        // to the object.
        struct stat named {};
        if (::fstatat(place.dir.get(), target.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
          place.name = part;
          place.path = here;
          place.through_proc = true;
          place.found = true;
          if (::fstatat(place.dir.get(), part.c_str(), &place.st, 0) != 0) return last_error();
          return place;
        }
      }
      if (!trusted(st.st_uid)) pending.push_back({st.st_uid, rest.size(), here});
      const std::deque<std::string> more = components(target);
      rest.insert(rest.begin(), more.begin(), more.end());
      if (target[0] == '/') {
        auto root = open_directory(AT_FDCWD, "/");
        if (!root) return root.error();
        place.dir = std::move(*root);
        done = "/";
      }
      if (rest.empty()) return error_of(EISDIR);  // a link to "/"
      continue;
    }
    if (const Status ok = check_pending(st.st_uid); !ok) return ok.error();
    if (last) {
      place.name = part;
      place.path = here;
      place.found = true;
      place.st = st;
      return place;
    }
    if (!S_ISDIR(st.st_mode)) return error_of(ENOTDIR);
    place.dir = std::move(entry);
    done = here + "/";
  }
  return error_of(EISDIR);  // not reached: the last component returns above
}

Result<int> open_at(const Place& place, int flags, mode_t mode, Kinds kinds, bool& stale) {
  stale = false;
  int open_flags = flags;
  if (!place.through_proc) open_flags |= O_NOFOLLOW;
  if (!place.found) {
    open_flags |= (flags & O_CREAT) ? O_EXCL : 0;
  } else {
    open_flags &= ~O_CREAT;
  }
  auto fd = open_file_at(place.dir.get(), place.name, open_flags, mode, kinds);
  if (!fd) {
    const int code = fd.error().os_code;
    // Made, removed or turned into a link since it was looked at.
    if (code == EEXIST || code == ELOOP || (place.found && code == ENOENT)) stale = true;
    return fd.error();
  }
  if (place.found) {
    struct stat now {};
    if (::fstat(*fd, &now) != 0 || now.st_dev != place.st.st_dev || now.st_ino != place.st.st_ino) {
      ::close(*fd);
      stale = true;
      return FsError(FsError::Kind::kOther, 0, place.path, "renamed while it was opened");
    }
  }
  return fd;
}

Result<int> open_to_write(const std::string& path, int flags, mode_t mode, Kinds kinds,
                          Place* reached) {
  FsError error{};
  for (int attempt = 0; attempt < kMostRetries; ++attempt) {
    auto place = reach_to_write(path);
    if (!place) return place.error();
    bool stale = false;
    auto fd = open_at(*place, flags, mode, kinds, stale);
    if (fd) {
      if (reached) *reached = std::move(*place);
      return fd;
    }
    if (!stale) return fd.error();
    error = fd.error();
  }
  return error;
}

}  // namespace platform::posix_fs

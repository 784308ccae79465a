// Symbolic links on the way to a file the run writes: followed only where their owner could
// have written the file they lead to himself.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <deque>

#include "platform/posix/posix_descriptor.h"

namespace platform::posix_fs {
namespace {

constexpr const char* kForeignLink = "symbolic link owned by another user";
constexpr int kMostLinks = 40;  // as the kernel's own limit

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

// May the run follow a link owned by `link_owner`? Root's links and the run's own are trusted;
// another user's only into what that user owns (for a file yet to be made: the directory it would
// be made in), so that nobody's link leads the run to write what its owner could not.
bool may_follow(uid_t link_owner, const struct stat* target, const std::string& target_path) {
  if (link_owner == 0 || link_owner == ::geteuid()) return true;
  if (target) return target->st_uid == link_owner;
  struct stat dir {};
  const std::string where = directory_part(target_path);
  return ::stat(where.empty() ? "." : where.c_str(), &dir) == 0 && dir.st_uid == link_owner;
}

}  // namespace

Result<Followed> follow_own_links(const std::string& path) {
  std::string done = !path.empty() && path[0] == '/' ? "/" : "";  // no link on it, ends in "/"
  std::deque<std::string> rest = components(path);
  int links = 0;
  while (!rest.empty()) {
    const std::string here = done + rest.front();
    rest.pop_front();
    struct stat entry {};
    if (::lstat(here.c_str(), &entry) != 0) {
      // Not there (yet): nothing further can be a link; any other failure is the open's to say.
      done = here;
      for (const std::string& part : rest) done += "/" + part;
      return Followed{done, false};
    }
    if (!S_ISLNK(entry.st_mode)) {
      done = here + (rest.empty() ? "" : "/");
      continue;
    }
    if (++links > kMostLinks) return error_of(ELOOP);
    char text[PATH_MAX];
    const ssize_t n = ::readlink(here.c_str(), text, sizeof text);
    if (n < 0) return last_error();
    if (n == 0 || static_cast<std::size_t>(n) >= sizeof text) return error_of(ENAMETOOLONG);
    const std::string target(text, static_cast<std::size_t>(n));
    const std::string target_path = target[0] == '/' ? target : done + target;
    struct stat reached {};
    const bool reaches = ::stat(here.c_str(), &reached) == 0;
    if (!may_follow(entry.st_uid, reaches ? &reached : nullptr, target_path))
      return FsError(FsError::Kind::kOther, 0, here, kForeignLink);
    // A link of /proc (a descriptor's "pipe:[...]", a deleted file) names no path: the kernel
    // goes straight to the object, so the link itself is as far as a path goes.
    struct stat named {};
    if (reaches && ::lstat(target_path.c_str(), &named) != 0 && errno == ENOENT) {
      if (rest.empty()) return Followed{here, true};
      return error_of(ENOTDIR);
    }
    const std::deque<std::string> more = components(target);
    rest.insert(rest.begin(), more.begin(), more.end());
    if (target[0] == '/') done = "/";
  }
  if (done.size() > 1 && done.back() == '/') done.pop_back();
  return Followed{done, false};
}

}  // namespace platform::posix_fs

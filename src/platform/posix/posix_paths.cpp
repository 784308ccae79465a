// Paths as the host names them: separators, drives, and the letter case of each component.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

#include "base/text.h"
#include "platform/posix/posix_descriptor.h"
#include "platform/posix/posix_file_system.h"

namespace platform {
namespace posix_fs {

// "dir/" of "dir/name", "" for a bare name.
std::string directory_part(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_part(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace posix_fs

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

}  // namespace platform

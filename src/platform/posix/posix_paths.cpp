// Paths as the host names them: the path rule over what lstat and readdir show of a directory.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/posix_descriptor.h"
#include "platform/posix/posix_file_system.h"

namespace platform {

Existence PosixDirectoryLister::has_entry(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return {Existence::Answer::kYes, {}};
  const FsError error = posix_fs::last_error();
  return {error.not_found() ? Existence::Answer::kNo : Existence::Answer::kCannotTell, error};
}

Result<std::vector<std::string>> PosixDirectoryLister::list(const std::string& dir) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return posix_fs::last_error();
  std::vector<std::string> names;
  for (;;) {
    errno = 0;  // readdir's end and its failure differ only in errno
    const dirent* entry = ::readdir(d);
    if (!entry) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int code = errno;
  ::closedir(d);
  if (code != 0) return posix_fs::error_of(code);
  return names;
}

Result<std::string> PosixFileSystem::resolve(const std::string& path) {
  DirectoryLister& lister = options_.lister ? *options_.lister : system_lister_;
  return resolve_path(path, lister, choices_);
}

std::vector<CaseChoice> PosixFileSystem::take_case_choices() { return choices_.take(); }

}  // namespace platform

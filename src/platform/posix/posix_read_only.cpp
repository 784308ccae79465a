/*
 * Refuses a regular file by its mode bits alone, whichever user is running.
 */
#include "platform/posix/posix_read_only.h"

#include <sys/stat.h>

namespace platform::posix_fs {

Status refuse_read_only(const std::string& host_path) {
  struct stat st {};
  if (::stat(host_path.c_str(), &st) != 0) return {};
  return refuse_read_only_mode(st.st_mode);
}

Status refuse_read_only_mode(unsigned st_mode) {
  // A write bit for any class is enough: 0464 passes, 0444 is refused.
  if (!S_ISREG(st_mode) || (st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0) return {};
  return FsError(FsError::Kind::kOther, 0, {}, kReadOnly);
}

}  // namespace platform::posix_fs

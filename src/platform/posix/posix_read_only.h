#pragma once
// A file that nobody may write (no write bit in its mode, as `chmod a-w` leaves it) is never
// opened for writing nor replaced: the sysop marked it so, and root, whom the permissions would
// not stop, honours the mark as everyone else.
#include <string>

#include "platform/file_system.h"

namespace platform::posix_fs {

// Refused with the read-only reason where `host_path` (links followed) is such a regular file;
// anything else, a missing file included, is left to the open or rename to judge.
Status refuse_read_only(const std::string& host_path);
// The same for a regular file of the mode `st_mode`, as its handle or directory entry gives it.
Status refuse_read_only_mode(unsigned st_mode);

}  // namespace platform::posix_fs

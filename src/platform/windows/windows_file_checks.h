#pragma once
// Two judgements of the Windows file system that its calls do not make themselves: a file
// marked read-only is never written nor replaced, and a move that failed because another
// program keeps the target open says so rather than "access denied".
#include <string>

#include "platform/file_system.h"

namespace platform {

// Refused with the read-only reason where `path` is a file with the read-only attribute, which
// an administrator's rights would otherwise get past (a replacement takes the mark off and puts
// it back). Anything else is left to the open or move to judge.
Status refuse_read_only(const std::wstring& path);

// The failure of a move over `target`: where the system said "access denied" and the file
// cannot be opened for deletion because another program has it open without sharing that, an
// in-use error (a sharing violation) instead; `error` unchanged otherwise.
FsError held_elsewhere(const std::wstring& target, const FsError& error);

}  // namespace platform

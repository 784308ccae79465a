/*
 * Asks Windows about a file to settle what error the caller should see, from its attributes before
 * a write and from a trial open after a failed move.
 */
#include "platform/windows/windows_file_checks.h"

#include "platform/windows/win32.h"

namespace platform {

Status refuse_read_only(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !(attributes & FILE_ATTRIBUTE_READONLY))
    return {};
  return FsError(FsError::Kind::kOther, 0, {}, kReadOnly);
}

FsError held_elsewhere(const std::wstring& target, const FsError& error) {
  if (error.os_code != ERROR_ACCESS_DENIED) return error;
  // The trial shares everything and asks only for DELETE, so a sharing violation points to a
  // handle that does not share deletion.
  const HANDLE h =
      CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // The open worked, so no other handle explains the denial and the first error stands.
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return error;
  }
  if (GetLastError() != ERROR_SHARING_VIOLATION) return error;
  return {FsError::Kind::kInUse, static_cast<int>(ERROR_SHARING_VIOLATION), error.path};
}

}  // namespace platform

#pragma once
// The host's file system. Paths take "\" and "/" alike and ignore letter case, as Windows
// does (no directory is listed to find a name); the bytes of each component are code page 437,
// or UTF-8 for a component that is UTF-8 with a multi-byte character. Only files on a disk are
// read, held or replaced, never a device name (NUL, CON, ...); a log may be one.
// Exclusive use is a share mode that lets no other handle read or write the file (only rename or
// delete it, which is how the holder itself replaces it).
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform {

class WindowsFileSystem : public FileSystem {
 public:
  Existence exists(const std::string& path) override;
  Result<std::uint64_t> file_size(const std::string& path) override;
  Result<FileIdentity> identity(const std::string& path) override;
  Result<std::unique_ptr<File>> open_read(const std::string& path) override;
  Result<std::unique_ptr<File>> open_update(const std::string& path) override;
  Result<std::unique_ptr<File>> open_exclusive(const std::string& path) override;
  Result<std::unique_ptr<File>> open_append(const std::string& path) override;
  // No file here makes an opening to write wait for a reader: the same as open_append.
  Result<std::unique_ptr<File>> open_append_now(const std::string& path) override {
    return open_append(path);
  }
  // A new file beside the target, already held, and marked for deletion so that even a killed
  // process leaves nothing behind; committing takes the mark off and moves it over the target
  // (write-through, atomic), keeping the old file's attributes and security descriptor (its
  // DACL; owner and group where this process may set them).
  Result<std::unique_ptr<ReplacementFile>> create_replacement(const std::string& target) override;
  // Names ignore letter case here: there is never a choice among them.
  std::vector<CaseChoice> take_case_choices() override { return {}; }

  // The path as the Windows API takes it: UTF-16 (each component from UTF-8 when it is UTF-8
  // with a multi-byte character, else from code page 437), separators made "\".
  static std::wstring host_path(const std::string& path);
};

}  // namespace platform

#pragma once
// The host's file system. Paths are resolved by the path rule (platform/path_rule.h) over the
// directories as lstat and readdir see them; a new file's last component is created as given.
// Exclusive use is an flock(LOCK_EX) on the open file, refused at once.
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path_rule.h"

namespace platform {

// The directories as the system shows them: lstat for an entry, readdir for a listing.
class PosixDirectoryLister : public DirectoryLister {
 public:
  Existence has_entry(const std::string& path) override;
  Result<std::vector<std::string>> list(const std::string& dir) override;
};

class PosixFileSystem : public FileSystem {
 public:
  struct Options {
    // Replacements start as unnamed files (O_TMPFILE) that get a name only on commit, so that
    // a kill leaves no temporary file (except during the instant of a rename over the target).
    // Off, or where the file system cannot do it, they are uniquely named files next to the
    // target, which a kill leaves behind until a later replacement of the same target removes
    // them. A dry run's can_replace makes no named file either way.
    bool unnamed_replacements = true;
    // How directories are looked at for the path rule; null: as the system shows them. Tests
    // put a lister here that fails where the system would not fail for them.
    DirectoryLister* lister = nullptr;
  };
  PosixFileSystem() = default;
  explicit PosixFileSystem(Options options) : options_(options) {}

  Existence exists(const std::string& path) override;
  Result<std::uint64_t> file_size(const std::string& path) override;
  Result<FileIdentity> identity(const std::string& path) override;
  Result<std::unique_ptr<File>> open_read(const std::string& path) override;
  Result<std::unique_ptr<File>> open_update(const std::string& path) override;
  Result<std::unique_ptr<File>> open_exclusive(const std::string& path) override;
  Result<std::unique_ptr<File>> open_append(const std::string& path) override;
  Result<std::unique_ptr<File>> open_append_now(const std::string& path) override;
  Result<std::unique_ptr<ReplacementFile>> create_replacement(const std::string& target) override;
  Status can_replace(const std::string& target) override;

  std::vector<CaseChoice> take_case_choices() override;

  // The path as the host names it, by the path rule; the choices it makes are kept for
  // take_case_choices. Fails where a directory on the way cannot be listed.
  Result<std::string> resolve(const std::string& path);

 private:
  Options options_;
  PosixDirectoryLister system_lister_;
  CaseChoiceLog choices_;
};

}  // namespace platform

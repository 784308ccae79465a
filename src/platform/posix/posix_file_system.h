#pragma once
// The host's file system. Paths take "\" and "/" alike; a component without an exact match
// names the directory entry that matches it ignoring letter case (the tool upper-cases the paths
// it is given, while the files on the disk are mostly lower case). A new file's last component is
// created as given. Exclusive use is an flock(LOCK_EX) on the open file, refused at once.
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform {

class PosixFileSystem : public FileSystem {
 public:
  struct Options {
    // Replacements start as unnamed files (O_TMPFILE) that get a name only on commit, so that
    // a kill leaves no temporary file (except during the instant of a rename over the target).
    // Off, or where the file system cannot do it, they are uniquely named files next to the
    // target, which a kill leaves behind until a later replacement of the same target removes
    // them.
    bool unnamed_replacements = true;
  };
  PosixFileSystem() = default;
  explicit PosixFileSystem(Options options) : options_(options) {}

  Existence exists(const std::string& path) override;
  Result<std::uint64_t> file_size(const std::string& path) override;
  Result<std::unique_ptr<File>> open_read(const std::string& path) override;
  Result<std::unique_ptr<File>> open_update(const std::string& path) override;
  Result<std::unique_ptr<File>> open_exclusive(const std::string& path) override;
  Result<std::unique_ptr<File>> open_append(const std::string& path) override;
  Result<std::unique_ptr<File>> open_append_now(const std::string& path) override;
  Result<std::unique_ptr<ReplacementFile>> create_replacement(const std::string& target) override;

  std::vector<CaseChoice> take_case_choices() override;

  // The path as the host names it: separators made "/", a leading drive "D:" as the directory
  // "D:/", and each component as written when its directory has it, else upper-cased, else the
  // entry that matches it ignoring case (the first in byte order when several do, noted for
  // take_case_choices). A component that matches nothing stays as written.
  std::string resolve(const std::string& path);

 private:
  Options options_;
  std::vector<CaseChoice> choices_;
  std::set<std::string> noted_;
};

}  // namespace platform

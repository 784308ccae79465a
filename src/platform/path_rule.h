#pragma once
// How a path the tool was given finds its file where names are case-sensitive. The settings are
// mostly written in upper case (they are DOS names), the files on the disk are mostly lower
// case. The rule is written once, over what a host says of its directories, so that the POSIX
// host and the in-memory files of the tests resolve every path alike.
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform {

// What the rule asks of a host's directories.
struct DirectoryLister {
  virtual ~DirectoryLister() = default;
  // Whether `path` names an entry of any kind (file, directory, link). kCannotTell when the
  // system could not look: the rule then takes the name as written, and the call that uses the
  // path meets the same refusal.
  virtual Existence has_entry(const std::string& path) = 0;
  // The names in the directory `dir` ("" is the current directory, else it ends in "/"), without
  // "." and "..", in any order; or why they could not be listed.
  virtual Result<std::vector<std::string>> list(const std::string& dir) = 0;
};

// "\" made "/", and a leading drive letter with nothing or a name after it ("D:", "D:NAME") made
// the drive's directory ("D:/", "D:/NAME"), as the tool's DOS paths mean it.
std::string normal_path(const std::string& path);

// The spellings of one path component that are looked for, in this order: as written; then in
// UTF-8, each byte above ASCII as the code-page-437 character it stands for (a name from a DOS
// editor's configuration file, where the disk's names are UTF-8), except for a component that
// is UTF-8 with multi-byte characters already (a name from a UTF-8 line); then upper-cased (the
// tool's own names). None is given twice.
std::vector<std::string> candidate_spellings(const std::string& component);

// The choices among several names that are still to be reported, each path as written once per
// log however often it is resolved.
class CaseChoiceLog {
 public:
  void note(const CaseChoice& choice);
  std::vector<CaseChoice> take();

 private:
  std::vector<CaseChoice> pending_;
  std::set<std::string> noted_;
};

// `path` as the host names it: normal_path, then each component in the first of its candidate
// spellings that its directory has (or cannot tell about), else as the entry that matches one of
// them ignoring letter case (the first in byte order, so that the choice does not depend on the
// order of the listing; noted in `choices` when several match), else as written. A directory
// that is missing on the way matches nothing. A directory that cannot be listed leaves it unknown
// whether the file is there: the result is then that failure, of kind kOther (never kNotFound),
// with the system's error number and the directory as FsError::path.
Result<std::string> resolve_path(const std::string& path, DirectoryLister& lister,
                                 CaseChoiceLog& choices);

}  // namespace platform

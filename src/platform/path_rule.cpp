#include "platform/path_rule.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/cp437.h"
#include "base/text.h"

namespace platform {

std::string normal_path(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  // A slash after the colon makes the drive a component of its own: "c:foo" becomes "c:/foo".
  if (out.size() >= 2 && out[1] == ':' && std::isalpha(static_cast<unsigned char>(out[0])) &&
      (out.size() == 2 || out[2] != '/'))
    out.insert(2, "/");
  return out;
}

std::vector<std::string> candidate_spellings(const std::string& component) {
  std::vector<std::string> out{component};
  auto add = [&](std::string spelling) {
    if (std::find(out.begin(), out.end(), spelling) == out.end())
      out.push_back(std::move(spelling));
  };
  // A component that is UTF-8 already came from a UTF-8 line (code page 437's own letters almost
  // never form UTF-8): read as code page 437 it would name another file.
  if (!base::multi_byte_utf8(component)) add(base::cp437_text_to_utf8(component));
  add(base::upper(component));
  return out;
}

void CaseChoiceLog::note(const CaseChoice& choice) {
  // noted_ is not emptied by take, so a path resolved again is not reported again.
  if (noted_.insert(choice.written).second) pending_.push_back(choice);
}

std::vector<CaseChoice> CaseChoiceLog::take() { return std::exchange(pending_, {}); }

namespace {

// The component of `dir` (the resolved path so far) that `component` names, or why that cannot
// be told.
Result<std::string> resolve_component(const std::string& dir, const std::string& component,
                                      const std::string& written, DirectoryLister& lister,
                                      CaseChoiceLog& choices) {
  const std::vector<std::string> spellings = candidate_spellings(component);
  // Only a definite no moves on to the next spelling; one that cannot be checked is returned as it
  // stands.
  for (const std::string& spelling : spellings)
    if (!lister.has_entry(dir + spelling).no()) return spelling;
  const auto listed = lister.list(dir);
  if (!listed) {
    if (listed.error().not_found()) return component;
    FsError error = listed.error();
    // A kind such as kInUse would speak of the file itself, while here its directory could not be
    // listed.
    error.kind = FsError::Kind::kOther;
    error.path = dir.empty() ? "./" : dir;
    return error;
  }
  std::vector<std::string> wanted;  // every spelling, ignoring letter case
  for (const std::string& spelling : spellings) wanted.push_back(base::upper(spelling));
  std::vector<std::string> found;
  for (const std::string& entry : *listed)
    if (std::find(wanted.begin(), wanted.end(), base::upper(entry)) != wanted.end())
      found.push_back(entry);
  if (found.empty()) return component;
  // Sorting makes the pick independent of the listing's order: of "Readme" and "README" the latter
  // is taken, as "E" sorts before "e".
  std::sort(found.begin(), found.end());
  if (found.size() > 1) choices.note({written, dir + found.front()});
  return found.front();
}

}  // namespace

Result<std::string> resolve_path(const std::string& path, DirectoryLister& lister,
                                 CaseChoiceLog& choices) {
  const std::string given = normal_path(path);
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
    // Empty, "." and ".." components are copied without a lookup.
    if (!component.empty() && component != "." && component != "..") {
      auto resolved = resolve_component(out, component, given.substr(0, end), lister, choices);
      if (!resolved) return resolved.error();
      component = std::move(*resolved);
    }
    out += component;
    if (end < given.size()) out += '/';
    at = end + 1;
  }
  return out;
}

}  // namespace platform

#include "platform/path_rule.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/text.h"

namespace platform {

std::string normal_path(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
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
  add(base::upper(component));
  return out;
}

void CaseChoiceLog::note(const CaseChoice& choice) {
  if (noted_.insert(choice.written).second) pending_.push_back(choice);
}

std::vector<CaseChoice> CaseChoiceLog::take() { return std::exchange(pending_, {}); }

namespace {

// The component of `dir` (the resolved path so far) that `component` names, or why that cannot
// be told.
Result<std::string> resolve_component(const std::string& dir, const std::string& component,
                                      const std::string& written, DirectoryLister& lister,
                                      CaseChoiceLog& choices) {
  for (const std::string& spelling : candidate_spellings(component))
    if (!lister.has_entry(dir + spelling).no()) return spelling;
  const auto listed = lister.list(dir);
  if (!listed) {
    if (listed.error().not_found()) return component;
    FsError error = listed.error();
    error.kind = FsError::Kind::kOther;
    error.path = dir.empty() ? "./" : dir;
    return error;
  }
  const std::string wanted = base::upper(component);
  std::vector<std::string> found;
  for (const std::string& entry : *listed)
    if (base::upper(entry) == wanted) found.push_back(entry);
  if (found.empty()) return component;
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

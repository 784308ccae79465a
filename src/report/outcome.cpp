#include "report/outcome.h"

namespace report {
namespace {

constexpr std::string_view kClassChars = "-+#$?!";

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

void Outcome::note(std::string_view message, bool shown) {
  if (!shown) {
    after_problem_ = false;  // what follows says more about this one, not the one before
    return;
  }
  const char first = message.empty() ? '\0' : message.front();
  if (first == '!' || first == '?') {
    if (problems_.size() == kKeptProblems) {
      problems_.pop_front();
      ++left_out_;
    }
    problems_.push_back({std::string(message)});
    after_problem_ = true;
    return;
  }
  // A cause, or a line without a class ("This version of Korvalin is only for FMail 1.22!"),
  // says more about the warning or error before it.
  const bool says_more = starts_with(message, "- Cause: ") ||
                         (!message.empty() && kClassChars.find(first) == std::string_view::npos);
  if (after_problem_ && says_more) {
    problems_.back().emplace_back(message);
    return;
  }
  after_problem_ = false;
  if (starts_with(message, "+ Compared with the old Concord area-configuration:")) {
    comparison_ = message;
  } else if (starts_with(message, "+ Exiting at errorlevel ")) {
    exiting_ = message;
  } else if (starts_with(message, "+ Korvalin active for ")) {
    active_ = message;
  }
}

std::vector<std::string> Outcome::lines() const {
  std::vector<std::string> out;
  if (left_out_ > 0) {
    out.push_back("- " + std::to_string(left_out_) + " earlier warnings and errors left out");
  }
  for (const std::vector<std::string>& problem : problems_)
    out.insert(out.end(), problem.begin(), problem.end());
  for (const std::string* line : {&comparison_, &exiting_, &active_})
    if (!line->empty()) out.push_back(*line);
  return out;
}

}  // namespace report

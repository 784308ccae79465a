#include "report/outcome.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace report {
namespace {

constexpr std::string_view kClassChars = "-+#$?!";

// Lines kept on their own wherever they come.
constexpr std::array<std::string_view, 5> kKeptSteps = {
    "+ Adopting board numbers from ", "- Adopted ", kDryRunLine, "+ Exiting at errorlevel ",
    "+ Korvalin active for "};

// Says more about the warning or error right before it.
bool explains(std::string_view message) {
  return message.starts_with("- Cause: ") || message.starts_with("- Did you mean ") ||
         (!message.empty() && kClassChars.find(message.front()) == std::string_view::npos);
}

// An area line of the comparison: "? Area TAG moved ...", "+ Area TAG is new ...", "? Area TAG
// is gone ...", or how many more there were.
bool comparison_area_line(std::string_view message) {
  if (message.size() < 3 || (message[0] != '?' && message[0] != '+') || message[1] != ' ')
    return false;
  const std::string_view rest = message.substr(2);
  return rest.starts_with("Area ") || (std::isdigit(static_cast<unsigned char>(rest.front())) &&
                                       rest.find(" more ") != std::string_view::npos);
}

}  // namespace

void Outcome::keep(Kind kind, std::string_view message) {
  entries_.push_back({kind, {std::string(message)}});
  open_ = kind != Kind::kOther;
}

void Outcome::note(std::string_view message, bool shown) {
  if (!shown) {
    open_ = false;  // what follows says more about this one, not the one before
    return;
  }
  const Kind last = entries_.empty() ? Kind::kOther : entries_.back().kind;
  if (open_ && ((last == Kind::kProblem && explains(message)) ||
                (last == Kind::kComparison && comparison_area_line(message)))) {
    entries_.back().lines.emplace_back(message);
    return;
  }
  open_ = false;
  const char first = message.empty() ? '\0' : message.front();
  if (first == '!' || first == '?') {
    if (problems_ == kKeptProblems) {
      entries_.erase(std::find_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.kind == Kind::kProblem; }));
      ++left_out_;
    } else {
      ++problems_;
    }
    keep(Kind::kProblem, message);
  } else if (message.starts_with("+ Compared with the old Concord area-configuration:")) {
    std::erase_if(entries_, [](const Entry& e) { return e.kind == Kind::kComparison; });
    keep(Kind::kComparison, message);
  } else if (std::any_of(kKeptSteps.begin(), kKeptSteps.end(),
                         [&](std::string_view step) { return message.starts_with(step); })) {
    keep(Kind::kOther, message);
  }
}

std::vector<std::string> Outcome::lines() const {
  std::vector<std::string> out;
  if (left_out_ > 0) {
    out.push_back("- " + std::to_string(left_out_) + " earlier warnings and errors left out");
  }
  for (const Entry& entry : entries_) out.insert(out.end(), entry.lines.begin(), entry.lines.end());
  return out;
}

}  // namespace report

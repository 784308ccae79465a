#pragma once
// What a run leaves in the terminal once its status window is gone: the warnings and errors it
// showed, the comparison with the old MAREAS.DAT and its closing lines, so that the shell's
// scroll-back keeps them.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace report {

class Outcome {
 public:
  // At most this many warnings and errors are kept: the last ones.
  static constexpr std::size_t kKeptProblems = 20;

  // Takes note of a message, shown on the screen or not: only what was shown is kept.
  void note(std::string_view message, bool shown);
  // The "!" and "?" messages in order (each with the cause and explanation lines that followed
  // it), after a line saying how many earlier ones were left out; then the last comparison
  // line, "+ Exiting at errorlevel N" and "+ Korvalin active for ...", where the run showed them.
  std::vector<std::string> lines() const;

 private:
  std::deque<std::vector<std::string>> problems_;
  std::size_t left_out_ = 0;
  bool after_problem_ = false;  // the last message shown was a kept warning or error
  std::string comparison_;
  std::string exiting_;
  std::string active_;
};

}  // namespace report

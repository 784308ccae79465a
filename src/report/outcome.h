#pragma once
// What a run leaves in the terminal once its status window is gone: the warnings and errors it
// showed, the comparison with the old MAREAS.DAT, what it adopted, whether it was a dry run, and
// its closing lines, so that the shell's scroll-back keeps them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// The line a dry run ends with; the outcome keeps it, and a look that is no dry run of the
// user's does not say it.
inline constexpr std::string_view kDryRunLine = "+ Dry run: nothing was written";

class Outcome {
 public:
  // At most this many warnings and errors are kept: the last ones.
  static constexpr std::size_t kKeptProblems = 20;

  // Takes note of a message, shown on the screen or not: only what was shown is kept.
  void note(std::string_view message, bool shown);
  // In the order the run showed them, after a line saying how many earlier warnings and errors
  // were left out: the "!" and "?" messages, each with the lines that explain it ("- Cause: ",
  // "- Did you mean ...?", a line without a class); the last comparison line with its area
  // lines; the adoption lines; "+ Dry run: nothing was written"; "+ Exiting at errorlevel N" and
  // "+ Korvalin active for ...".
  std::vector<std::string> lines() const;

 private:
  enum class Kind { kProblem, kComparison, kOther };
  struct Entry {
    Kind kind;
    std::vector<std::string> lines;
  };

  void keep(Kind kind, std::string_view message);

  std::vector<Entry> entries_;
  std::size_t problems_ = 0;
  std::size_t left_out_ = 0;
  // The last message shown was kept and what follows may still belong to it.
  bool open_ = false;
};

}  // namespace report

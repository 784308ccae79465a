#pragma once
// Runs a program as batch jobs do: no terminal, standard input from /dev/null, standard output
// and error into a pipe read line by line.
#include <functional>
#include <string>
#include <vector>

namespace support {

struct ProcessResult {
  int exit_code = -1;  // -1 when the program did not exit normally
  int signal = 0;      // the signal that ended it
  std::vector<std::string> lines;
};

// `on_line` sees every line as it arrives; returning true kills the program at once (SIGKILL).
ProcessResult run_process(const std::vector<std::string>& argv, const std::string& dir,
                          const std::function<bool(const std::string&)>& on_line = {});

}  // namespace support

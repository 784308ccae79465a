#pragma once
// Runs a program as batch jobs do: no terminal, standard input from /dev/null, standard output
// and error into a pipe read line by line, in a UTF-8 locale (LC_ALL=C.UTF-8).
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

// A program started with its standard output and error into a pipe that nobody reads, as when
// the reader of a pipeline has stopped.
struct UnreadProcess {
  int pid = -1;
  int output = -1;  // the pipe's read end, never read
};
UnreadProcess start_unread(const std::vector<std::string>& argv, const std::string& dir);
// True once the program has filled the pipe and is blocked writing to it.
bool wait_until_blocked(const UnreadProcess& process, int timeout_ms);
// The program's end within `timeout_ms`, or SIGKILL after it (and signal 9 in the result).
ProcessResult finish(UnreadProcess& process, int timeout_ms);

}  // namespace support

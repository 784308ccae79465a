/*
 * Forks a program with standard output and error sharing one pipe, splits what arrives into lines,
 * and reaps the program once the pipe ends. The child keeps the caller's environment and exits
 * with 127 when the directory or the program cannot be used.
 */
#include "support/process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace support {

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& dir,
                          const std::function<bool(const std::string&)>& on_line) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  ProcessResult result;
  std::string pending;
  bool killed = false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    // One read may bring several lines or part of one; an unfinished tail stays in pending for the
    // next read.
    while ((end = pending.find('\n')) != std::string::npos) {
      result.lines.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
      if (!killed && on_line && on_line(result.lines.back())) {
        kill(pid, SIGKILL);
        killed = true;
      }
    }
  }
  if (!pending.empty()) result.lines.push_back(pending);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Only one of the two applies: after a kill from on_line, exit_code stays -1 and signal is 9.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace support

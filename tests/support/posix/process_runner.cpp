/*
 * Forks a program with its output going into a pipe, then either reads that pipe to its end or
 * leaves it unread so that the program stalls on a full pipe. run_process does its whole job in
 * one call. The other way takes three calls in order: start_unread hands over the pid and the read
 * end, wait_until_blocked polls how full the pipe is, and finish reaps the program and closes the
 * pipe.
 */
#include "support/posix/process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace support {
namespace {

// The child's side of a fork: standard input from /dev/null, standard output and error into the
// pipe `out`, in `dir`, in a UTF-8 locale so that the output does not depend on the caller's.
[[noreturn]] void exec_child(const std::vector<std::string>& argv, const std::string& dir,
                             const int out[2]) {
  const int null_in = open("/dev/null", O_RDONLY);
  dup2(null_in, 0);
  dup2(out[1], 1);
  dup2(out[1], 2);
  close(out[0]);
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // execv searches no PATH and passes on the current environment, so LC_ALL has to be set before
  // it.
  execv(args[0], args.data());
  _exit(127);
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& dir,
                          const std::function<bool(const std::string&)>& on_line) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) exec_child(argv, dir, out);
  // While the parent held a write end itself, read would never report the end of the output.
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
    while ((end = pending.find('\n')) != std::string::npos) {
      result.lines.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
      // After a kill the loop still reads to the end of the pipe, so lines already written are
      // collected, but on_line is not asked again.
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
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

UnreadProcess start_unread(const std::vector<std::string>& argv, const std::string& dir) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) exec_child(argv, dir, out);
  close(out[1]);
  return {pid, out[0]};
}

bool wait_until_blocked(const UnreadProcess& process, int timeout_ms) {
  const int capacity = fcntl(process.output, F_GETPIPE_SZ);
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    int queued = 0;
    // A write can block before the last byte is used, so within 4096 bytes of full is enough:
    // 61440 for a pipe of 65536.
    if (ioctl(process.output, FIONREAD, &queued) == 0 && capacity > 0 && queued >= capacity - 4096)
      return true;
    usleep(10'000);
  }
  return false;
}

ProcessResult finish(UnreadProcess& process, int timeout_ms) {
  ProcessResult result;
  int status = 0;
  pid_t done = 0;
  for (int waited = 0; waited < timeout_ms && done == 0; waited += 10) {
    done = waitpid(process.pid, &status, WNOHANG);
    if (done == 0) usleep(10'000);
  }
  if (done == 0) {
    kill(process.pid, SIGKILL);
    waitpid(process.pid, &status, 0);
  }
  // Closed only after the wait, because a program blocked on the pipe would get SIGPIPE if its
  // reader vanished.
  close(process.output);
  process = {};
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace support

// Messages per second through STDOUT with a log file, in plain mode (standard output a pipe)
// and in terminal mode (standard output a pseudo-terminal, the status window painted). The
// program runs itself as the child that issues the messages, so each mode gets the real host
// console exactly as the tool's own entry point builds it.
//
//   messages_bench [N [REPEATS]]      N messages per run (100000), best of REPEATS runs (3)
//   messages_bench --child N LOGDIR   the child: N messages, log file LOGDIR/BENCH.LOG
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host_system.h"
#include "run/run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLogName = "BENCH.LOG";

// Message i: the classes and lengths of a conversion's messages; every seventh one is longer
// than the status window is wide, so it wraps onto continuation lines.
std::string message(long i) {
  const std::string n = std::to_string(i);
  switch (i % 7) {
    case 0:
      return "- Writing 405 bytes for board " + n + " to CONCORD\\MAREAS.DAT";
    case 1:
      return "+ Found area FIDO.AREA" + n + " (Discussion area number " + n + ")";
    case 2:
      return "? Cannot set area FIDO.AREA" + n + " for board " + n + ", already in use";
    case 3:
      return "- Adding group <F" + std::to_string(i % 26) + ">: FidoNet echoes to grouplist";
    case 4:
      return "+ Found area FSX.GENERAL" + n + " (fsxNet general chat, " + n + " messages)";
    case 5:
      return "-";
    default:
      return "+ Found area FIDO.INTERNATIONAL.DISCUSSION.AREA" + n +
             " (A rather long description of international discussion area number " + n +
             ", which does not fit on one line of the status window)";
  }
}

// The child: the host pieces as the tool's entry point builds them, the status window as the
// tool opens it, and a log file that is ready from the first message.
int child(long count, const std::string& log_dir) {
  platform::HostSystem host;
  platform::System& sys = host.system();
  run::Run run(sys);
  run::RunState& state = run.state();
  state.USECOLOR = state.color_display = sys.terminal.color_display();
  state.STATUSWIN = run.windows().ADDWINDOW(0, 4, 79, 24, state.USECOLOR, "Korvalin status output");
  run.refresh(false);
  state.LOGNAME = log_dir + "/" + kLogName;
  state.LOGREADY = true;
  try {
    for (long i = 0; i < count; ++i) run.STDOUT(message(i));
  } catch (const report::ExitRequest& exit) {
    return exit.code == 0 ? 3 : exit.code;  // a break key or a log failure: not a valid run
  }
  run.close_log();
  run.refresh(true);
  return 0;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string self_path() { return fs::read_symlink("/proc/self/exe").string(); }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct Timing {
  double seconds = 0;
  std::size_t output_bytes = 0;
  std::size_t output_lines = 0;
};

// Plain mode: standard input /dev/null, standard output and error into a pipe drained here.
Timing run_plain(const std::vector<std::string>& argv) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> args = argv;
  std::vector<char*> arg_ptrs;
  for (std::string& a : args) arg_ptrs.push_back(a.data());
  arg_ptrs.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    // Batch jobs have no controlling terminal either: the keyboard must not find one.
    setsid();
    execv(arg_ptrs[0], arg_ptrs.data());
    _exit(127);
  }
  close(out[1]);
  Timing timing;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    timing.output_bytes += static_cast<std::size_t>(n);
    timing.output_lines += static_cast<std::size_t>(std::count(buffer, buffer + n, '\n'));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  timing.seconds = seconds_since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("plain-mode child failed, status " + std::to_string(status));
  return timing;
}

// Terminal mode: the child on a new 80 by 25 pseudo-terminal (its controlling terminal, TERM
// xterm), the terminal's output drained throughout so that the child never blocks on it.
Timing run_terminal(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  std::vector<char*> arg_ptrs;
  for (std::string& a : args) arg_ptrs.push_back(a.data());
  arg_ptrs.push_back(nullptr);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const auto start = std::chrono::steady_clock::now();
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    setenv("TERM", "xterm", 1);
    execv(arg_ptrs[0], arg_ptrs.data());
    _exit(127);
  }
  Timing timing;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO once the child and every holder of the slave side are gone
    timing.output_bytes += static_cast<std::size_t>(n);
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  timing.seconds = seconds_since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("terminal-mode child failed, status " + std::to_string(status));
  return timing;
}

// Every message reached the log: an empty line and the day header, then one line per message
// (wrapped or not). No start line: the log is ready before the first message.
void check_log(const std::string& log_dir, long count) {
  const std::string log = read_file(log_dir + "/" + kLogName);
  const std::size_t lines = count_of(log, "\r\n");
  if (lines != static_cast<std::size_t>(count) + 2)
    throw std::runtime_error("log holds " + std::to_string(lines) + " lines, expected " +
                             std::to_string(count + 2));
  fs::remove(log_dir + "/" + kLogName);
}

template <class Runner>
Timing best_of(int repeats, long count, const std::string& log_dir, Runner runner) {
  const std::vector<std::string> argv{self_path(), "--child", std::to_string(count), log_dir};
  Timing best;
  for (int r = 0; r < repeats; ++r) {
    const Timing t = runner(argv);
    check_log(log_dir, count);
    if (r == 0 || t.seconds < best.seconds) best = t;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "--child") return child(std::stol(argv[2]), argv[3]);
    const long count = argc > 1 ? std::stol(argv[1]) : 100000;
    const int repeats = argc > 2 ? std::stoi(argv[2]) : 3;

    const support::TempDir temp;  // removed with everything in it at the end
    const std::string& dir = temp.path();

    const Timing plain = best_of(repeats, count, dir, run_plain);
    const Timing terminal = best_of(repeats, count, dir, run_terminal);
    const double plain_rate = static_cast<double>(count) / plain.seconds;
    const double terminal_rate = static_cast<double>(count) / terminal.seconds;
    const double ratio = terminal.seconds / plain.seconds;
    std::printf("messages per run:           %ld (with log file), best of %d runs\n", count,
                repeats);
    std::printf("plain mode:                 %.3f s, %.0f messages/s (%zu lines, %zu bytes out)\n",
                plain.seconds, plain_rate, plain.output_lines, plain.output_bytes);
    std::printf("terminal mode:              %.3f s, %.0f messages/s (%zu bytes out)\n",
                terminal.seconds, terminal_rate, terminal.output_bytes);
    std::printf("terminal time / plain time: %.2f (goal: below 2) %s\n", ratio,
                ratio < 2 ? "MET" : "MISSED");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "messages_bench: %s\n", e.what());
    return 1;
  }
}

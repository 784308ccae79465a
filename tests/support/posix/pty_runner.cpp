/*
 * Starts a program on the slave end of a new pseudo-terminal and plays the user at the master end.
 * The constructor opens the terminal, records its settings, queues the typeahead and forks. The
 * waiting methods then poll the master in short steps and append what arrives to one buffer, which
 * the searches and the final result share. The program's end is noticed by reaped(), which keeps
 * the wait status for finish() to decode.
 */
#include "support/posix/pty_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace support {
namespace {

// The settings that matter, without the padding of the struct.
std::vector<unsigned char> settings_of(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) throw std::runtime_error("tcgetattr failed");
  std::vector<unsigned char> bytes;
  auto add = [&bytes](const void* from, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(from);
    bytes.insert(bytes.end(), p, p + size);
  };
  add(&t.c_iflag, sizeof t.c_iflag);
  add(&t.c_oflag, sizeof t.c_oflag);
  add(&t.c_cflag, sizeof t.c_cflag);
  add(&t.c_lflag, sizeof t.c_lflag);
  add(t.c_cc, sizeof t.c_cc);
  const speed_t in = cfgetispeed(&t);
  const speed_t out = cfgetospeed(&t);
  add(&in, sizeof in);
  add(&out, sizeof out);
  return bytes;
}

}  // namespace

PtyRunner::PtyRunner(const std::vector<std::string>& argv, const PtyOptions& options) {
  if (argv.empty()) throw std::invalid_argument("no program");
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  // The program gets the terminal only as descriptors 0 to 2: copies made by dup2 do not inherit
  // this flag, while these two close at execve.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Taken before the fork, so nothing the program does can be in the reference that finish()
  // compares with.
  termios_before_ = settings_of(slave_);
  send(options.typeahead);

  // Everything the child needs is prepared before fork: after it only exec-safe calls.
  std::vector<std::string> settings{"TERM=xterm", "LC_ALL=C.UTF-8"};
  settings.insert(settings.end(), options.env.begin(), options.env.end());
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  for (const std::string& setting : settings) {
    const std::string name = name_of(setting);
    // Dropping earlier entries of the name lets the last setting win: "TERM=dumb" from the options
    // replaces "TERM=xterm" added above, and a bare "TERM" leaves none.
    std::erase_if(env_strings, [&](const std::string& e) { return name_of(e) == name; });
    if (setting.find('=') != std::string::npos) env_strings.push_back(setting);
  }
  std::vector<char*> env;
  // These pointers reach into env_strings, which must not change from here until execve.
  for (std::string& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> arg_ptrs;
  for (std::string& s : args) arg_ptrs.push_back(s.data());
  arg_ptrs.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    // Only a session leader without a controlling terminal can take one, so this must precede
    // TIOCSCTTY.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    // A relative argv[0] is resolved after this change of directory. _exit skips the exit handlers
    // and stream buffers copied from the parent; 126 or 127 shows up as the exit code.
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(126);
    execve(arg_ptrs[0], arg_ptrs.data(), env.data());
    _exit(127);
  }
}

PtyRunner::~PtyRunner() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

bool PtyRunner::reaped() {
  // Once waited for, the pid may be reused by the system, so ended_ keeps it from being waited for
  // or killed again.
  if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return ended_;
}

void PtyRunner::drain() {
  // The slave side is still open, so what the program wrote last can be read after its end.
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !read_some(0)) return;
  }
}

void PtyRunner::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("cannot write to the terminal");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyRunner::resize(int rows, int columns) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(master_, TIOCSWINSZ, &ws) != 0) throw std::runtime_error("cannot resize the terminal");
}

bool PtyRunner::ended() { return reaped(); }

bool PtyRunner::read_some(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  const int ready = poll(&p, 1, timeout_ms);
  // A timeout counts as true, since more may still come; only a real failure gives false.
  if (ready <= 0) return ready == 0 || errno == EINTR;
  char chunk[4096];
  const ssize_t n = read(master_, chunk, sizeof chunk);
  if (n > 0) output_.append(chunk, static_cast<std::size_t>(n));
  return n > 0 || (n < 0 && errno == EINTR);
}

bool PtyRunner::wait_for(std::string_view text, int timeout_ms) {
  return wait_until(
      [text](const std::string& output) { return output.find(text) != std::string::npos; },
      timeout_ms);
}

bool PtyRunner::wait_until(const std::function<bool(const std::string&)>& done, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Tested before the clock and on all output since the start, so text that appeared earlier
  // matches at once, even with a timeout of 0.
  while (!done(output_)) {
    if (reaped()) {
      // The last output may still be in the terminal when the end is noticed, so it is read before
      // the final test.
      drain();
      return done(output_);
    }
    // Short steps, because with slave_ open here the program's end causes no hang-up that would
    // wake poll.
    if (Clock::now() >= deadline || !read_some(20)) return false;
  }
  return true;
}

bool PtyRunner::keeps_running_for(int timeout_ms) {
  wait_until([](const std::string&) { return false; }, timeout_ms);
  return !ended();
}

termios PtyRunner::settings() const {
  termios t{};
  if (tcgetattr(slave_, &t) != 0) throw std::runtime_error("tcgetattr failed");
  return t;
}

PtyResult PtyRunner::finish(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  PtyResult result;
  while (!reaped()) {
    read_some(20);
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      // Blocks until the kill has taken effect; the result then has signal 9 and exit_code -1.
      waitpid(pid_, &status_, 0);
      ended_ = true;
      result.timed_out = true;
    }
  }
  drain();
  if (WIFEXITED(status_)) result.exit_code = WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) result.signal = WTERMSIG(status_);
  result.output = output_;
  result.termios_restored = settings_of(slave_) == termios_before_;
  return result;
}

}  // namespace support

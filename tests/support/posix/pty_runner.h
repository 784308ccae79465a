#pragma once
// Runs a program under a new pseudo-terminal, as a user at a terminal would: its standard
// input, output and error are the terminal, which is its controlling terminal too.
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

struct PtyResult {
  int exit_code = -1;      // -1 when the program did not exit normally
  int signal = 0;          // the signal that ended it, 0 if none
  bool timed_out = false;  // killed because it did not end in time
  std::string output;      // everything it wrote to the terminal
  // The terminal's settings after the program ended equal those before it started.
  bool termios_restored = false;
};

struct PtyOptions {
  std::string dir;  // where the program runs; empty: the current directory
  int rows = 25;
  int columns = 80;
  // Typed before the program starts, so it is waiting for the program's first look at the
  // keyboard, whenever that comes.
  std::string typeahead;
  // The program's environment beyond the inherited one: "NAME=value" sets a variable, "NAME"
  // alone removes it. TERM=xterm and LC_ALL=C.UTF-8 hold unless given here.
  std::vector<std::string> env;
};

class PtyRunner {
 public:
  // Starts `argv` (argv[0] a path) on a new terminal, with the environment of `options`.
  explicit PtyRunner(const std::vector<std::string>& argv, const PtyOptions& options = {});
  ~PtyRunner();  // kills the program if it still runs
  PtyRunner(const PtyRunner&) = delete;
  PtyRunner& operator=(const PtyRunner&) = delete;

  void send(std::string_view bytes);  // typed at the keyboard
  // Gives the terminal a new size, as a user dragging its window does (the program gets
  // SIGWINCH).
  void resize(int rows, int columns);
  bool ended();  // the program has ended
  // Collects output until `text` has appeared in it; false when the program ended or
  // `timeout_ms` passed first. The timeout only guards against a hanging program.
  bool wait_for(std::string_view text, int timeout_ms = 20000);
  // Collects output until `done(output)` holds; false when the program ended or `timeout_ms`
  // passed first.
  bool wait_until(const std::function<bool(const std::string&)>& done, int timeout_ms = 20000);
  // Collects output for `timeout_ms` unless the program ends first: whether it still runs. For
  // the checks that it waits, where nothing on the terminal but its end would tell.
  bool keeps_running_for(int timeout_ms);
  termios settings() const;  // the terminal's settings now
  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }
  // Waits for the program to end, killing it after `timeout_ms`, and reports how it ended.
  PtyResult finish(int timeout_ms = 20000);

 private:
  bool read_some(int timeout_ms);  // false once nothing more can come
  bool reaped();                   // the program has ended (its status is kept)
  void drain();                    // reads what is left in the terminal
  int master_ = -1;
  int slave_ = -1;  // kept open so the settings survive the program's end
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  std::string output_;
  std::vector<unsigned char> termios_before_;
};

}  // namespace support

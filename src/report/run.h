#pragma once
// The run: the host, the run state, the screen with its windows, and the one way a message
// leaves the tool (STDOUT). Every layer above gets a Run&.
#include <string>
#include <string_view>

#include "platform/system.h"
#include "platform/console/virtual_screen.h"
#include "report/exit_request.h"
#include "report/run_state.h"
#include "screen/window_stack.h"

namespace report {

class Run {
 public:
  explicit Run(platform::System& sys);

  platform::System& sys() { return sys_; }
  platform::FileSystem& fs() { return sys_.fs; }
  RunState& state() { return state_; }
  platform::VirtualScreen& screen() { return screen_; }
  screen::WindowStack& windows() { return windows_; }

  // Shows the message in the status window (by DISPLEVELS, in its class colour) and logs it
  // (by LOGLEVELS). Ends the run on a break key or a log file failure. A message that is UTF-8
  // (a path as the host spells it) is shown and logged in code page 437.
  void STDOUT(std::string_view message);
  // The "- Cause: " line that follows a "!" message about a file the system refused.
  void say_cause(const platform::FsError& error);
  // Position of the message's class in the level table when it is to be shown, else 0.
  int STRDCHECK(std::string_view message) const;

  // Ends the run by unwinding to the entry point; never returns.
  [[noreturn]] void EXIT(int code, bool summary);
  [[noreturn]] void FILEIOERRO() { EXIT(5, true); }
  // Looks at the next pending key; a break key ends the run through ABORT.
  void CHECKABORT();
  [[noreturn]] void ABORT();

  // Closes the log file if it is open.
  void close_log();
  // Terminal mode: paint the screen (throttled unless `now`).
  void refresh(bool now = false);

 private:
  void write_log(const std::string& line);

  platform::System& sys_;
  RunState state_;
  platform::VirtualScreen screen_;
  screen::WindowStack windows_;
};

// True when every character is a blank or a message class character; an empty text passes.
bool CHECKLVL(std::string_view levels);

}  // namespace report

#pragma once
// The run: the host, the run state, the screen with its windows, the log file, and the one way
// a message leaves the tool (STDOUT). The stages below see it only as report::Messages; the entry
// routine and the converter routine get the whole Run.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_reader.h"
#include "platform/system.h"
#include "report/input_file.h"
#include "report/log_file.h"
#include "report/messages.h"
#include "report/outcome.h"
#include "run/run_state.h"
#include "screen/virtual_screen.h"
#include "screen/window_stack.h"

namespace run {

class Run final : public report::Messages {
 public:
  explicit Run(platform::System& sys);

  platform::System& sys() { return sys_; }
  platform::FileSystem& fs() { return sys_.fs; }
  RunState& state() { return state_; }
  // The input files the run read, to be still the same files when it replaces anything.
  report::Inputs& inputs() { return inputs_; }
  screen::VirtualScreen& screen() { return screen_; }
  screen::WindowStack& windows() { return windows_; }
  // What the run showed that a terminal keeps once the status window is gone.
  const report::Outcome& outcome() const { return outcome_; }

  // Shows the message in the status window (by DISPLEVELS, in its class colour) and logs it
  // (by LOGLEVELS). Ends the run on a break key or a log file failure. The message is code page
  // 437 byte for byte: a path in it was made code page 437 where it entered (base::shown_path).
  void STDOUT(std::string_view message) override;
  // What the look-ups since the last message chose among names differing only in letter case,
  // one "?" line each; a message says them ahead of itself.
  std::vector<std::string> case_choice_lines();
  // Position of the message's class in the level table when it is to be shown, else 0.
  int STRDCHECK(std::string_view message) const;

  // Ends the run by unwinding to the entry point.
  [[noreturn]] void EXIT(int code, bool summary);
  [[noreturn]] void FILEIOERRO() { EXIT(5, true); }
  // Looks at the next pending key; a break key ends the run through ABORT.
  void CHECKABORT();
  [[noreturn]] void ABORT();

  // A COLOR setting: colours only on a colour display; switching them off restores the colour
  // the screen had at the start.
  void apply_color(bool wanted);
  // Reads the configuration file into the run's own settings and the given ones. kFailed once
  // a file that exists could not be read, or one that must exist is missing.
  report::Result read_configuration(const std::string& file_name, config::Settings& settings,
                                    config::GroupTables& groups,
                                    config::IfMissing if_missing = config::IfMissing::kUseDefaults);

  // Closes the log file if it is open.
  void close_log() { log_.close(); }
  // Terminal mode: paint the screen (throttled unless `now`).
  void refresh(bool now = false);

 private:
  void show(std::string_view message);
  void log(std::string_view message);
  void open_log();
  platform::Result<std::unique_ptr<platform::File>> open_log_file(const std::string& name);

  platform::System& sys_;
  RunState state_;
  report::Inputs inputs_;
  screen::VirtualScreen screen_;
  screen::WindowStack windows_;
  report::LogFile log_;
  report::Outcome outcome_;
  bool after_error_ = false;  // the last message was a "!" one
  // The time of day the log's lines carry, made again only when the second changes.
  std::optional<long> logged_second_;
  std::string logged_time_;
};

}  // namespace run

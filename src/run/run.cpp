#include "run/run.h"

#include <array>
#include <optional>
#include <string>

#include "base/cp437.h"
#include "platform/clock.h"
#include "screen/color_set.h"

namespace run {
namespace {

// The level table: a message's class by position (1: no class), and its colour on the screen.
constexpr std::array<char, 7> kLevelChars = {'\0', '-', '+', '#', '$', '?', '!'};
constexpr std::array<const char*, 7> kLevelColors = {"W/B", "G+", "G+", "BG", "BG+", "GR+", "R+"};
// How often a log that is a FIFO is tried again while it waits for its reader.
constexpr int kReaderPollMs = 100;

bool is_break_key(std::optional<int> key) {
  return key && (*key == platform::kCtrlC || *key == platform::kAltC);
}

}  // namespace

Run::Run(platform::System& sys)
    : sys_(sys),
      inputs_(sys.fs),
      screen_(sys.terminal.rows(), sys.terminal.columns()),
      windows_(screen_) {}

int Run::STRDCHECK(std::string_view message) const {
  if (message.empty()) return 1;
  const char c = message.front();
  for (int p = 2; p <= 7; ++p) {
    if (kLevelChars[static_cast<std::size_t>(p - 1)] == c) {
      return state_.DISPLEVELS.find(c) != std::string::npos ? p : 0;
    }
  }
  return 1;  // no class: always shown
}

std::vector<std::string> Run::case_choice_lines() {
  std::vector<std::string> lines;
  for (const platform::CaseChoice& choice : sys_.fs.take_case_choices()) {
    lines.push_back("? " + base::shown_path(choice.written) +
                    " matches several names but for letter case, using " +
                    base::shown_path(choice.taken));
  }
  return lines;
}

void Run::STDOUT(std::string_view message) {
  CHECKABORT();
  // A look-up that had to choose among names differing only in letter case says which it took,
  // ahead of the message that follows the look-up.
  for (const std::string& line : case_choice_lines()) STDOUT(line);
  show(message);
  log(message);
}

void Run::show(std::string_view message) {
  const int p = STRDCHECK(message);
  outcome_.note(message, p != 0);
  // An error and the cause that follows it are what a cron job's mail must hold: in plain mode
  // they go to standard error.
  const bool error_line =
      message.starts_with("!") || (after_error_ && message.starts_with("- Cause: "));
  after_error_ = message.starts_with("!");
  if (p == 0) return;
  // A screen that is never shown is not drawn.
  if (!sys_.terminal.lines_only()) {
    if (state_.USECOLOR) {
      screen_.set_color(screen::color_attr(kLevelColors[static_cast<std::size_t>(p - 1)]));
    }
    windows_.OUTTEXT(state_.STATUSWIN, message, 2);
  }
  if (sys_.terminal.plain()) {
    if (error_line) {
      sys_.terminal.write_error_line(message);
    } else {
      sys_.terminal.write_line(message);
    }
  } else {
    refresh(false);
  }
}

void Run::log(std::string_view message) {
  if (state_.LOGNAME.empty() && state_.LOGREADY) return;  // no log: what was held is dropped
  if (state_.LOGREADY && !log_.opened()) open_log();
  if (!state_.LOGREADY && !log_.holds_lines()) log_.start_run();

  const double now = sys_.clock.seconds_since_midnight();
  if (logged_second_ != static_cast<long>(now)) {
    logged_second_ = static_cast<long>(now);
    logged_time_ = platform::hms(now);
  }
  log_.add(message, state_.LOGLEVELS, sys_.clock.today(), logged_time_);
  if (!state_.LOGREADY) return;
  if (const platform::Status written = log_.write_held(); !written) {
    const std::string name = std::move(state_.LOGNAME);
    state_.LOGNAME.clear();
    STDOUT("! Error writing to Korvalin's log file, exiting...");
    say_cause(written.error(), name);
    close_log();
    FILEIOERRO();
  }
}

void Run::open_log() {
  // Opened for appending and never emptied: runs that share a log (two cron jobs) add their
  // lines to it without writing over each other's.
  const bool is_new = sys_.fs.exists(state_.LOGNAME).no();
  auto log = open_log_file(state_.LOGNAME);
  if (!log) {
    const std::string name = std::move(state_.LOGNAME);
    state_.LOGNAME.clear();
    STDOUT(is_new ? "! Unable to create Korvalin's log file, exiting..."
                  : "! Unable to open Korvalin's log file, exiting...");
    say_cause(log.error(), name);
    FILEIOERRO();
  }
  log_.opened_as(std::move(*log));
}

platform::Result<std::unique_ptr<platform::File>> Run::open_log_file(const std::string& name) {
  sys_.terminal.flush();  // the open may wait for the reader of a FIFO
  // Without a keyboard the open itself waits for the reader of a FIFO, and a break signal ends
  // that wait.
  if (!sys_.terminal.interactive()) return sys_.fs.open_append(name);
  // At a keyboard the break keys end this wait as they end any other.
  for (;;) {
    auto log = sys_.fs.open_append_now(name);
    if (log || !log.error().no_reader()) return log;
    sys_.keys.wait(kReaderPollMs);
    if (const auto key = sys_.keys.peek()) {
      if (is_break_key(key)) {
        state_.LOGNAME.clear();  // the closing lines must not wait for the reader again
        CHECKABORT();
        FILEIOERRO();  // a break seen before: the closing lines were waiting
      }
      sys_.keys.take();  // any other key: the wait goes on
    }
    refresh(false);  // a terminal resized meanwhile is painted again
  }
}

void Run::apply_color(bool wanted) {
  state_.USECOLOR = wanted && state_.color_display;
  if (!state_.USECOLOR) screen_.set_color(state_.SAVEDCOLOR);
}

report::Result Run::read_configuration(const std::string& file_name, config::Settings& settings,
                                       config::GroupTables& groups, config::IfMissing if_missing) {
  const config::ConfigTargets to{settings, state_, groups, [this](bool c) { apply_color(c); }};
  return config::READINI(*this, inputs_, sys_.info, file_name, to, if_missing);
}

void Run::EXIT(int code, bool summary) { throw report::ExitRequest{code, summary}; }

void Run::CHECKABORT() {
  if (state_.committed) return;  // the key stays pending; the closing wait takes it
  if (is_break_key(sys_.keys.peek()) && !state_.BREAKSEEN) {
    state_.BREAKSEEN = true;
    sys_.keys.discard();
    ABORT();
  }
}

void Run::ABORT() {
  STDOUT("! Ctrl-Break detected, aborting...");
  FILEIOERRO();
}

void Run::refresh(bool now) {
  if (!sys_.terminal.plain()) sys_.terminal.show(screen_, now);
}

}  // namespace run

#include "report/run.h"

#include <cstdio>
#include <optional>
#include <string>

#include "base/cp437.h"
#include "platform/clock.h"

namespace report {
namespace {

constexpr std::string_view kClassChars = "-+#$?!";

std::string two_digits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

}  // namespace

Run::Run(platform::System& sys)
    : sys_(sys), screen_(sys.terminal.rows(), sys.terminal.columns()), windows_(screen_) {}

void Run::say_cause(const platform::FsError& error) {
  STDOUT("- Cause: " + platform::cause_text(error));
}

int Run::STRDCHECK(std::string_view message) const {
  if (message.empty()) return 1;
  const char c = message.front();
  for (int p = 2; p <= 7; ++p) {
    if (state_.LEVELCHARS[static_cast<std::size_t>(p - 1)][0] == c) {
      return state_.DISPLEVELS.find(c) != std::string::npos ? p : 0;
    }
  }
  return 1;  // no class: always shown
}

void Run::STDOUT(std::string_view message) {
  // A path the command line or a configuration line spells in UTF-8 is shown and logged in code
  // page 437 like every other text: a letter the code page lacks is "?".
  const std::optional<std::string> cp437 = base::utf8_to_cp437(message);
  if (cp437) message = *cp437;
  CHECKABORT();
  // A look-up that had to choose among names differing only in letter case says which it took,
  // ahead of the message that follows the look-up.
  for (const platform::CaseChoice& choice : sys_.fs.take_case_choices()) {
    STDOUT("? " + choice.written + " matches several names but for letter case, using " +
           choice.taken);
  }

  const int p = STRDCHECK(message);
  if (p != 0) {
    if (state_.USECOLOR) {
      screen_.set_color(screen::color_attr(state_.LEVELCOLORS[static_cast<std::size_t>(p - 1)]));
    }
    windows_.OUTTEXT(state_.STATUSWIN, message, 2);
    if (sys_.terminal.plain()) {
      sys_.terminal.write_line(message);
    } else {
      refresh(false);
    }
  }

  if (state_.LOGNAME.empty() && state_.LOGREADY) return;

  if (state_.LOGREADY && !state_.LOGOPEN) {
    // Opened for appending and never emptied: runs that share a log (two cron jobs) add their
    // lines to it without writing over each other's.
    const bool is_new = sys_.fs.exists(state_.LOGNAME).no();
    auto log = sys_.fs.open_append(state_.LOGNAME);
    if (!log) {
      state_.LOGNAME.clear();
      STDOUT(is_new ? "! Unable to create Korvalin's log file, exiting..."
                    : "! Unable to open Korvalin's log file, exiting...");
      say_cause(log.error());
      FILEIOERRO();
    }
    state_.LOGHANDLE = std::move(*log);
    state_.LOGOPEN = true;
  }

  if (!state_.LOGREADY && state_.LOGBUFFER.empty()) {
    state_.LOGDATE.reset();  // "yesterday": the first line of the run gets a day header
    state_.LOGSTARTDUE = true;
  }

  const platform::Date today = sys_.clock.today();
  const std::string now = platform::hms(sys_.clock.seconds_since_midnight());
  std::string text;
  if (!state_.LOGDATE || !(*state_.LOGDATE == today)) {
    text += "\r\n----------  ";
    text += state_.DAYNAMES[static_cast<std::size_t>(today.weekday % 7)];
    text += " " + two_digits(today.day) + " " +
            state_.MONTHNAMES[static_cast<std::size_t>(today.month - 1)] + " " +
            two_digits(today.year) + ", " + kVersionLine + "\r\n";
    state_.LOGDATE = today;
  }
  if (state_.LOGSTARTDUE) {
    text += "+ " + now + "  Firing up Korvalin\r\n";
    state_.LOGSTARTDUE = false;
  }
  // The line's first character is searched plainly: an empty message begins with the line end.
  const char first = message.empty() ? '\r' : message.front();
  if (state_.LOGLEVELS.find(first) != std::string::npos) {
    text += first;
    text += " " + now + " ";
    text += message.substr(1);
    text += "\r\n";
  }

  if (state_.LOGREADY) {
    text.insert(0, state_.LOGBUFFER);
    state_.LOGBUFFER.clear();
    write_log(text);
  } else {
    state_.LOGBUFFER += text;
  }
}

void Run::write_log(const std::string& text) {
  if (text.empty() || !state_.LOGHANDLE) return;  // closed by EXIT: nothing more to log
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (!state_.LOGHANDLE->write({bytes, text.size()})) {
    state_.LOGNAME.clear();
    STDOUT("! Error writing to Korvalin's log file, exiting...");
    close_log();
    FILEIOERRO();
  }
}

void Run::EXIT(int code, bool summary) { throw ExitRequest{code, summary}; }

void Run::CHECKABORT() {
  if (state_.COMMITTED) return;  // the key stays pending; the closing wait takes it
  const auto key = sys_.keys.peek();
  if (key && (*key == platform::kCtrlC || *key == platform::kAltC) && !state_.BREAKSEEN) {
    state_.BREAKSEEN = true;
    sys_.keys.discard();
    ABORT();
  }
}

void Run::ABORT() {
  STDOUT("! Ctrl-Break detected, aborting...");
  FILEIOERRO();
}

void Run::close_log() { state_.LOGHANDLE.reset(); }

void Run::refresh(bool now) {
  if (!sys_.terminal.plain()) sys_.terminal.show(screen_, now);
}

bool CHECKLVL(std::string_view levels) {
  for (const char c : levels) {
    if (c != ' ' && kClassChars.find(c) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace report

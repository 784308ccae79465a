#include "app/main_routine.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/korvalin.h"
#include "app/os_version.h"
#include "base/cp437.h"
#include "base/text.h"
#include "base/version.h"
#include "config/config_reader.h"
#include "config/group_tables.h"
#include "config/paths.h"
#include "config/settings.h"
#include "report/trace.h"
#include "run/error_report.h"
#include "run/run.h"

namespace app {
namespace {

using run::Run;

constexpr const char* kMakerNotice =
    "Free for every sysop to use and share; no warranty of any kind";
constexpr int kWaitSeconds = 5;

// The directory of the program file; a program in a root directory keeps its separator.
std::string CMDPATH(const std::string& program_path) {
  const std::size_t last = program_path.find_last_of("\\/");
  if (last == std::string::npos) return "";
  const std::size_t first = program_path.find_first_of("\\/");
  // A single separator is taken for the root: "C:\KV.EXE" gives "C:\", while "C:\KV\KV.EXE" gives
  // "C:\KV".
  if (first == last) return program_path.substr(0, last + 1);
  return program_path.substr(0, last);
}

std::string padded(std::string text, std::size_t width) {
  // Longer text is cut as well as shorter text filled, so a banner row stays at 80 columns: 76 of
  // text plus a border and a blank on each side.
  text.resize(width, ' ');
  return text;
}

std::string version_line() {
  return std::string(base::kVersionLine) + ", FMail to Concord area converter";
}

// Banner rows 0 to 3; in plain mode its four lines.
void IDENTIFY(Run& run) {
  screen::VirtualScreen& screen = run.screen();
  if (screen.last_column() != 79 || screen.rows() < 25) screen.resize(25, 80);
  screen.clear();
  screen.move_cursor(0, 0);
  const std::uint8_t before = screen.color();
  if (run.state().USECOLOR) screen.set_color(screen::color_attr("B/W"));
  const std::string rows[4] = {
      "\xD5" + std::string(78, '\xCD') + "\xB8",
      "\xB3 " + padded(version_line(), 76) + " \xB3",
      "\xB3 " + padded(kMakerNotice, 76) + " \xB3",
      "\xD4" + std::string(78, '\xCD') + "\xBE",
  };
  for (int r = 0; r < 4; ++r) {
    screen.write(r, 0, rows[r]);
    if (run.sys().terminal.plain()) run.sys().terminal.write_line(rows[r]);
  }
  screen.set_color(before);
  screen.move_cursor(4, 0);
  run.refresh(false);
}

// Seconds from `start` to now, both times of day: a run that passes midnight still counts
// forward.
double seconds_since(platform::Clock& clock, double start) {
  // Started at 86390 and read at 5, the difference is -86385, which becomes 15 seconds.
  const double elapsed = clock.seconds_since_midnight() - start;
  return elapsed < 0 ? elapsed + 86400 : elapsed;
}

// At a keyboard: waits for a key (taking it) until `seconds` have passed, measured across
// midnight; forever when seconds is empty.
void wait_for_key(Run& run, std::optional<double> seconds) {
  platform::System& sys = run.sys();
  sys.terminal.flush();
  run.refresh(true);
  const double start = sys.clock.seconds_since_midnight();
  for (;;) {
    int slice_ms = 200;
    if (seconds) {
      const double elapsed = seconds_since(sys.clock, start);
      if (elapsed >= *seconds) return;
      slice_ms = std::min(slice_ms, static_cast<int>((*seconds - elapsed) * 1000) + 1);
    }
    if (sys.keys.wait(slice_ms)) {
      sys.keys.take();
      return;
    }
    run.refresh(false);  // a terminal resized meanwhile is painted again
  }
}

void USAGE(Run& run) {
  screen::WindowStack& windows = run.windows();
  const bool color = run.state().USECOLOR;
  const int window = windows.ADDWINDOW(0, 4, 79, 24, color, "Usage of Korvalin");
  windows.WINDOWTITL(window, "Usage of Korvalin", "Page 1 of 1");
  const char* lines[] = {
      "Usage: Korvalin [/C<Config>] [/NOWAIT] [--dry-run] [--adopt | --renumber]",
      "",
      "       /C<Config>:          Name of Korvalin configuration file",
      "       /NOWAIT:             Korvalin will not wait after completion",
      "       --dry-run:           Convert and compare, but write nothing",
      "       --adopt:             Take board numbers from the existing MAREAS.DAT",
      "       --renumber:          Number the boards afresh on a first run",
      "       --version:           Show the version and the default database directory",
      "       --help, /?:          Show this screen",
      "",
      "Exit codes: 0 done (a dry run: nothing would change), 1 a dry run that would",
      "            change MAREAS.DAT, 5 failed",
      "",
  };
  const bool waits = run.sys().terminal.interactive();
  for (const char* line : lines) {
    windows.OUTTEXT(window, line, 0);
    if (run.sys().terminal.plain()) run.sys().terminal.write_line(line);
  }
  // Asked for only where the screen waits for it.
  if (waits) {
    constexpr const char* kPrompt = "Press any key to continue.";
    windows.OUTTEXT(window, kPrompt, 0);
    if (run.sys().terminal.plain()) run.sys().terminal.write_line(kPrompt);
    wait_for_key(run, std::nullopt);
  }
  windows.RMVWINDOW(window);
}

std::string two_decimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The closing steps of EXIT, once the run has unwound to here.
void exit_sequence(Run& run, const report::ExitRequest& request) {
  run::RunState& state = run.state();
  platform::System& sys = run.sys();
  // Whatever ended the run (a break key or signal, a runtime error, the conversion's end), the
  // lines so far are out before the closing lines.
  sys.terminal.flush();
  if (request.code > 1 && request.code < 10) run.STDOUT("! Operation failed!");
  if (request.code != 0) run.STDOUT("+ Exiting at errorlevel " + std::to_string(request.code));
  const double elapsed = seconds_since(sys.clock, state.STARTTIME);
  state.LOGLEVELS = "-+#!?";
  if (request.summary) run.STDOUT("+ Korvalin active for " + two_decimals(elapsed) + " seconds");
  run.close_log();
  const bool plain = sys.terminal.plain();
  // Lines only: whoever broke the run off wants the prompt back, not a wait.
  const bool broken_off = plain && state.BREAKSEEN;
  if (request.summary && !state.NOWAIT && sys.terminal.interactive() && !broken_off) {
    const std::string prompt = "Press a key, or wait " + std::to_string(kWaitSeconds) + " seconds";
    if (plain) {
      sys.terminal.write_line(prompt);  // shown, never logged, like any line without a class
    } else {
      if (state.USECOLOR) run.screen().set_color(screen::color_attr("W/B"));
      run.windows().OUTTEXT(state.STATUSWIN, prompt, 0);
    }
    wait_for_key(run, kWaitSeconds);
  }
  if (state.STATUSWIN != 0) run.windows().RMVWINDOW(state.STATUSWIN);
  run.screen().set_color(state.SAVEDCOLOR);
  run.screen().show_cursor(state.SAVEDCURSOR);
  run.screen().move_cursor(4, 0);
  run.screen().write(4, 0, " ");
  run.screen().move_cursor(4, 1);
  run.refresh(true);
  // The window is gone: what the run came to stays below the banner.
  sys.terminal.write_outcome(run.outcome().lines());
  sys.terminal.flush();
}

// Start-up to the end of the conversion: how the run ends. A message may still end it sooner
// by EXIT (a break key, a log file that fails).
report::ExitRequest start_up(Run& run, const std::vector<std::string>& words) {
  run::RunState& state = run.state();
  platform::System& sys = run.sys();

  const CommandLine line = parse_command_line(words);
  KV_LINE();
  IDENTIFY(run);
  if (line.help) {
    KV_LINE();
    USAGE(run);
    return {0, false};
  }
  state.STATUSWIN = run.windows().ADDWINDOW(0, 4, 79, 24, state.USECOLOR, "Korvalin status output");
  run.refresh(false);

  state.NOWAIT = line.nowait;  // also for the closing wait of a run with a bad word
  state.dry_run = line.dry_run;
  state.adopt = line.adopt;
  state.renumber = line.renumber;
  if (line.config_name) state.CONFIGNAME = *line.config_name;
  // A word is the host's, spelled as its paths are.
  for (const std::string& word : line.bad_words)
    run.STDOUT("! Unknown parameter: " + base::shown_path(word));
  if (line.config_name_missing) {
    run.STDOUT("! /C needs the configuration file's name right after it, as in /CKORVALIN.INI");
  }
  if (line.adopt && line.renumber) run.STDOUT("! --adopt and --renumber cannot be used together");
  if (!line.bad_words.empty() || line.config_name_missing || (line.adopt && line.renumber))
    return {5, true};

  const platform::Date today = sys.clock.today();
  if (today.month == 4 && today.day == 16) {
    const int n = today.year - 1974;
    const char* suffix = n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
    run.STDOUT("+ It's my " + std::to_string(n) + suffix + " birthday today, gimme a netmail :-)");
  }

  const std::uint16_t version = sys.info.dos_version_word();
  if (version != 0) {
    state.DOSMINOR = version / 256;
    state.DOSMAJOR = version - state.DOSMINOR * 256;
    state.OSNAME = os_name(state.DOSMAJOR, state.DOSMINOR);
  } else {
    state.OSNAME = sys.info.host_os_name();
  }
  run.STDOUT("+ Using: " + state.OSNAME);

  const long memory_kb = sys.info.free_memory_kb();
  run.STDOUT("+ Available base memory: " + std::to_string(memory_kb) + "k");
  if (memory_kb < 150) run.STDOUT("? Quite low on base memory, should be more than 150k");

  config::Settings settings;
  config::GroupTables groups;
  KV_LINE();
  const report::Result configured = run.read_configuration(
      state.CONFIGNAME, settings, groups,
      line.config_name ? config::IfMissing::kEndRun : config::IfMissing::kUseDefaults);
  if (configured == report::Result::kFailed) return {5, true};
  state.LOGREADY = true;
  if (state.dry_run) state.LOGNAME.clear();  // a dry run writes no file, the log included
  KV_LINE();
  return {report::exit_code(KORVALIN(run, settings, groups)), true};
}

// CP437 text with CR LF line ends as UTF-8 lines.
std::string utf8_lines(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    // Lines are split before conversion because cp437_to_utf8 would turn CR and LF into glyphs.
    // "A", CR LF, "B" gives two lines, each ended by a line feed, even though the last had no line
    // end.
    const std::size_t end = text.find("\r\n");
    out += base::cp437_to_utf8(text.substr(0, end)) + "\n";
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 2);
  }
  return out;
}

int MAIN(Run& run, const std::vector<std::string>& words, const BuildDefaults& build) {
  platform::System& sys = run.sys();
  run::RunState& state = run.state();
  KV_ROUTINE("MAIN");

  state.USECOLOR = state.color_display = sys.terminal.color_display();
  state.SAVEDCOLOR = run.screen().color();
  state.SAVEDCURSOR = run.screen().cursor_visible();
  run.screen().show_cursor(false);
  state.STARTTIME = sys.clock.seconds_since_midnight();
  state.PROGDIR = config::PREPPATH(CMDPATH(sys.info.program_path()));
  state.default_database = config::PREPPATH(build.database);

  report::ExitRequest request{5, true};
  try {
    request = start_up(run, words);
  } catch (const report::ExitRequest& exit) {
    request = exit;
  } catch (...) {
    // A failure nobody expected: the chain as it was when the failure started to unwind.
    sys.terminal.flush();  // should the report fail too, the lines so far are out
    std::vector<report::FrameRecord> chain = report::failure_chain();
    if (chain.empty()) chain = report::current_chain();
    const run::Failure failure = run::describe(std::current_exception());
    try {
      run::ERRORHANDL(run, failure, chain);
    } catch (const report::ExitRequest& exit) {
      request = exit;
    } catch (...) {
      request = {5, true};  // the report itself failed; end the run all the same
    }
  }
  report::clear_failure_chain();

  // A failure while closing (the log file, a break key) ends the run through EXIT again, and the
  // closing starts over with that request. Each such failure happens once at most: a break key
  // sets BREAKSEEN before it unwinds, a failing log file clears LOGNAME. So the first attempt and
  // one for each of the two always finish; a failure nobody expected is not tried more often.
  constexpr int kClosingAttempts = 3;
  for (int attempt = 0; attempt < kClosingAttempts; ++attempt) {
    try {
      exit_sequence(run, request);
      return request.code;
    } catch (const report::ExitRequest& again) {
      request = again;
    } catch (...) {
      request = {5, false};
    }
  }
  return request.code;
}

}  // namespace

std::optional<std::string> immediate_answer(const std::vector<std::string>& words,
                                            const BuildDefaults& build,
                                            const std::string& program_path) {
  const CommandLine line = parse_command_line(words);
  // A word that is wrong beside it is said by a run, as every wrong word is.
  if (!line.version || !line.bad_words.empty() || line.config_name_missing) return std::nullopt;
  // The directory as the build was given it, not as code-page-437 text; the program's own as
  // the run would take it, in UTF-8 where the host names it so.
  std::string database = config::PREPPATH(build.database);
  if (database.empty()) {
    database = config::PREPPATH(CMDPATH(program_path));
    if (!base::multi_byte_utf8(database)) database = base::cp437_to_utf8(database);
  }
  return base::cp437_to_utf8(version_line()) + "\nDefault DATABASE: " +
         (database.empty() ? "the program's directory, which cannot be found" : database) + "\n";
}

int run_tool(platform::System& sys, const std::vector<std::string>& words) {
  Epilogue dropped;
  return run_tool(sys, words, dropped);
}

int run_tool(platform::System& sys, const std::vector<std::string>& words, Epilogue& epilogue,
             const BuildDefaults& build) {
  if (std::optional<std::string> answer = immediate_answer(words, build, sys.info.program_path())) {
    epilogue.out = *answer;
    return 0;
  }
  Run run(sys);
  const int code = MAIN(run, words, build);
  epilogue.err = utf8_lines(run.state().unfiled_report);
  return code;
}

}  // namespace app

#pragma once
// The run-wide values: command line, environment, screen state, and the message levels.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/file_system.h"

namespace run {

// The configuration file's LOGNAME, DISPLEVELS, LOGLEVELS and DATABASE are its own
// (config::RunSettings), set as their lines are read.
struct RunState : config::RunSettings {
  // Run control
  bool BREAKSEEN = false;
  int DOSMINOR = 0;
  int DOSMAJOR = 0;
  std::string OSNAME = "Unknown";
  bool USECOLOR = false;
  bool color_display = false;  // whether the display is a colour display, decided at start
  std::uint8_t SAVEDCOLOR = 0x07;
  bool SAVEDCURSOR = true;
  std::string PROGDIR;
  // Where the program keeps its own files, the area database and KORVALIN.ERR, as the build
  // says; empty: PROGDIR. An installed program lies in a directory that is not for its data.
  std::string default_database;
  std::string CONFIGNAME = "KORVALIN.INI";
  int STATUSWIN = 0;
  bool NOWAIT = false;
  bool dry_run = false;   // --dry-run: convert, compare, replace and write nothing
  bool adopt = false;     // --adopt: a new database learns the boards of the existing MAREAS.DAT
  bool renumber = false;  // --renumber: a first run beside an old MAREAS.DAT numbers afresh
  bool LOGREADY = false;
  double STARTTIME = 0;
  // MAREAS.DAT has taken the old file's place: the conversion is done, and a break key no
  // longer turns the run into a failure.
  bool committed = false;

  // Messages and log (the log file itself is the Run's)
  // An error report that no file would take, for standard error once the console is restored
  // (code page 437, CR LF line ends).
  std::string unfiled_report;
};

// Where the program's own files go unless DATABASE says otherwise.
inline std::string home_dir(const RunState& state) {
  return state.default_database.empty() ? state.PROGDIR : state.default_database;
}

// Where AREAS.FDD and AREAS.FDI live.
inline std::string database_dir(const RunState& state) {
  return state.DATABASE.empty() ? home_dir(state) : state.DATABASE;
}

}  // namespace run

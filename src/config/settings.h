#pragma once
// Where each key of [SETTINGS] lands (SETSETTING in setting_parser.cpp applies them all):
// - the twelve that steer the conversion, in this record, each in the field of its name;
// - LOGNAME, DISPLEVELS, LOGLEVELS and DATABASE in RunSettings below, each in the field of its
//   name; the run state is one, beside the message output and the program's own files;
// - COLOR is handed to the caller as the line's answer: the run turns colours on only on a colour
//   display, and switching them off puts the start colour back on the screen.
#include <cstdint>
#include <string>

namespace config {

// The [SETTINGS] keys that the run itself keeps, beside the message output. They take effect the
// moment their line is read: a DISPLEVELS line already decides which of the file's later
// messages are shown.
struct RunSettings {
  std::string LOGNAME;
  std::string DISPLEVELS = "-+#?!";
  std::string LOGLEVELS = "-+#?!";
  std::string DATABASE;  // directory of the area database; empty: the program's default
};

struct Settings {
  std::string FMAIL = "M:\\FMAIL\\";      // directory of FMAIL.CFG and FMAIL.AR
  std::string CONCORD = "M:\\VELDRUN\\";  // directory of MAREAS.DAT
  bool AREATAGASNAME = false;
  bool CONVERTORIGIN = true;
  bool STRUCTURED = false;
  std::string PARENTDIRGROUP = "..";  // at most 3 characters
  std::string PARENTDIRNAME = "Parent";
  std::string DIRGROUP;  // at most 3 characters; empty: each directory its own group string
  bool SORTDIR = true;
  std::uint32_t DIRRESERVE = 0;  // records, 0..100
  bool KEEPBOARDNUMBERS = false;
  std::uint32_t RESERVEAREAS = 0;  // records in all, 0..99999
};

}  // namespace config

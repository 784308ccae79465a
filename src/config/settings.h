#pragma once
// Where each key of [SETTINGS] lands (SETSETTING in setting_parser.cpp applies them all):
// - the twelve that steer the conversion, in this record, each in the field of its name;
// - LOGNAME, DISPLEVELS, LOGLEVELS and DATABASE in run::RunState (run/run_state.h), each in the
//   field of its name, beside the message output and the program's own files;
// - COLOR in run::RunState::USECOLOR, which also needs a colour display; switching it off puts
//   the start colour (SAVEDCOLOR) back on the screen.
#include <cstdint>
#include <string>

namespace config {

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

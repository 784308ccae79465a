#pragma once
// The settings record: the twelve keys of [SETTINGS] that steer the conversion. COLOR, LOGNAME,
// DISPLEVELS and LOGLEVELS live in the run state beside the message output.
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

#pragma once
// The sample FMail installation in examples/fmail/: a small point-and-node system on two
// networks with a Hudson message base, JAM areas of its own, local areas and a pass-through
// area. examples/fmail2x/ holds the same installation as a later FMail (1.4x to 2.x) writes it.
// make_examples writes both; a test checks that the committed files are still what this
// description gives. Paths are relative to examples/, where the sample KORVALIN.INI runs.
#include <cstdint>
#include <string>

#include "support/fmail_builder.h"

namespace tools {

inline constexpr const char* kExampleOrigin =
    "The Example BBS * Korvalin sample system * 2:280/464";

inline support::FmailConfig example_config() {
  support::FmailConfig cfg;
  cfg.created = 857217600;  // 1 March 1997, 12:00 UTC
  cfg.hudson_path = "msgbase/hudson/";
  cfg.group_names[0] = "FidoNet R28 echoes";
  cfg.group_names[1] = "FidoNet backbone";
  cfg.group_names[2] = "fsxNet";
  cfg.group_names[3] = "Local areas";
  cfg.group_names[4] = "File announcements";

  support::BoardOptions netmail;
  netmail.option_byte = 8;
  netmail.option_word = 2 + 16;
  netmail.three_way = 1;
  netmail.block_byte = 1;
  netmail.value_a = 30;
  netmail.value_b = 500;
  netmail.security = {{{10, 0, 0}, {20, 0x1, 0x3}, {100, 0, 0}}};

  support::FmailAka fido;
  fido.address = {2, 280, 464, 0};
  fido.netmail_board = 1;
  fido.board_name = "FidoNet netmail";
  fido.qwk_name = "FIDONET";
  fido.options = netmail;

  support::FmailAka second_node;  // a second node number, no netmail board of its own
  second_node.address = {2, 280, 465, 0};

  support::FmailAka fsx;
  fsx.address = {21, 3, 107, 0};
  fsx.netmail_board = 2;
  fsx.board_name = "fsxNet netmail";
  fsx.qwk_name = "FSXNET";
  fsx.options = netmail;

  support::FmailAka removed;  // an AKA deleted in FMail's setup: zone 0, its board left behind
  removed.netmail_board = 9;
  removed.board_name = "Old AgoraNet netmail";

  cfg.akas = {fido, second_node, fsx, removed};
  return cfg;
}

inline support::FmailAreaFile example_areas() {
  support::FmailAreaFile ar;
  ar.created = 857217600;
  ar.modified = 862442368;  // 30 April 1997, 23:19:28 UTC

  const support::FidoAddress uplink{2, 280, 5, 0};
  const support::FidoAddress point{2, 280, 464, 1};
  const support::FidoAddress fsx_hub{21, 3, 100, 0};

  support::BoardOptions echo;
  echo.option_byte = 8 + 32;
  echo.option_word = 16 + 64;
  echo.three_way = 1;
  echo.value_a = 60;
  echo.value_b = 1000;
  echo.security = {{{10, 0, 0}, {20, 0, 0}, {100, 0, 0}}};

  support::BoardOptions local = echo;
  local.option_byte = 64;
  local.option_word = 2;
  local.three_way = 0;

  support::BoardOptions sysop = local;
  sysop.security = {{{100, 0x1, 0}, {100, 0x1, 0}, {100, 0x1, 0}}};

  const auto area = [&](const char* tag, const char* comment, char group,
                        const support::BoardOptions& options) {
    support::FmailArea a;
    a.tag = tag;
    a.comment = comment;
    a.group = group;
    a.options = options;
    a.origin = kExampleOrigin;
    a.qwk_name = std::string(tag).substr(0, 12);
    return a;
  };
  const auto fido = [&](const char* tag, const char* comment, char group, std::uint16_t board,
                        const char* path) {
    support::FmailArea a = area(tag, comment, group, echo);
    a.board = board;
    a.path = path;
    a.export_to = {uplink, point};
    return a;
  };
  const auto fsxnet = [&](const char* tag, const char* comment, std::uint16_t board,
                          const char* path) {
    support::FmailArea a = area(tag, comment, 'C', echo);
    a.board = board;
    a.path = path;
    a.aka = 2;
    a.origin = "The Example BBS * Korvalin sample system * 21:3/107";
    a.export_to = {fsx_hub};
    return a;
  };
  const auto own = [&](const char* tag, const char* comment, std::uint16_t board, const char* path,
                       const support::BoardOptions& options) {
    support::FmailArea a = area(tag, comment, 'D', options);
    a.board = board;
    a.path = path;
    a.local = true;
    return a;
  };

  ar.areas = {
      own("BADMAIL", "Mail for unknown areas", 0, "msgbase/jam/badmail", sysop),
      own("DUPES", "Duplicate messages", 0, "msgbase/jam/dupes", sysop),
      fido("R28.SYSOP", "Sysops of region 28", 'A', 20, ""),
      fido("R28.CHAT", "Region 28 chat", 'A', 21, ""),
      fido("R28.TECH", "Region 28 technical talk", 'A', 0, "msgbase/jam/r28tech"),
      fido("FIDONEWS", "FidoNews, the weekly newsletter", 'B', 10, ""),
      fido("FIDOTEST", "Test messages", 'B', 11, ""),
      fido("NET_DEV", "Network software development", 'B', 0, "msgbase/jam/net_dev"),
      fido("LINUX", "Linux, the free Unix", 'B', 0, "msgbase/jam/linux"),
      fido("AMIGA", "Amiga computers", 'B', 12, ""),
      fido("RETRO.COMPUTING", "Classic computers and their software", 'B', 0, "msgbase/jam/retro"),
      fsxnet("FSX_GEN", "fsxNet general chat", 0, "msgbase/jam/fsx_gen"),
      fsxnet("FSX_BOT", "fsxNet robots and statistics", 30, ""),
      fsxnet("FSX_DAT", "fsxNet data transfer (passed through)", 0, ""),
      fsxnet("FSX_NET", "fsxNet administration", 31, ""),
      fsxnet("FSX_BBS", "BBS software support", 32, ""),
      own("LOCAL.ANNOUNCE", "News of this system", 40, "", local),
      own("LOCAL.CHAT", "Local chat", 41, "", local),
      own("LOCAL.SYSOP", "Messages to the sysop", 0, "msgbase/jam/sysop", sysop),
      fido("FILES.NEW", "New files on this system", 'E', 50, ""),
      fido("FILES.REQ", "File requests", 'E', 51, ""),
  };
  return ar;
}

// The later FMail keeps FMAIL.CFG (now with "Max exports" set) and writes area records with
// that many export links.
inline constexpr std::uint16_t kLaterExportLinks = 128;

inline support::FmailConfig later_example_config() {
  support::FmailConfig cfg = example_config();
  cfg.max_exports = kLaterExportLinks;
  return cfg;
}

inline support::FmailAreaFile later_example_areas() {
  support::FmailAreaFile ar = example_areas();
  ar.export_links = kLaterExportLinks;
  return ar;
}

}  // namespace tools

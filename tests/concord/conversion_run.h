#pragma once
// Whole conversions, in-process on the fakes: FMail files in, MAREAS.DAT and the area database
// out, read back field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/korvalin.h"
#include "app/main_routine.h"
#include "concord/area_database.h"
#include "concord/mareas_reader.h"
#include "config/config_reader.h"
#include "support/area_table.h"
#include "support/fake_system.h"
#include "support/fmail_builder.h"

namespace concord_test {

using Tags = std::vector<std::string>;

inline const dbase::DbaseFiles kFiles{"/opt/korvalin/AREAS.FDD", "/opt/korvalin/AREAS.FDI"};
inline constexpr const char* kMareas = "/bbs/concord/MAREAS.DAT";
// An old MAREAS.DAT that begins as a board list does (with the record constant), so that it is
// replaced; what follows need not be whole records.
inline const std::string kOldList = std::string("\x9E\x1A\x03\x05", 4) + "old";
inline const std::string kClosingMareas =
    "- Closing Concord area-configuration /bbs/concord/MAREAS.DAT";

using StoredArea = support::Area;

class Conversion {
 public:
  explicit Conversion(std::string settings) : settings_(std::move(settings)) {
    fake.terminal.plain_mode = true;
  }

  // FMail areas with these tags, each a Hudson board in group `group`, no netmail boards.
  void areas(const Tags& tags, char group = 'A') {
    support::FmailConfig cfg;
    cfg.group_names[0] = "Local areas";
    support::FmailAreaFile ar;
    std::uint16_t board = 1;
    for (const std::string& tag : tags) {
      support::FmailArea area;
      area.tag = tag;
      area.comment = tag + " area";
      area.board = board++;
      area.group = group;
      ar.areas.push_back(area);
    }
    support::write_fmail(fake.fs, "/bbs/fmail/", cfg, ar);
  }

  void database(const std::vector<StoredArea>& stored) {
    support::write_table(fake.fs, kFiles, concord::area_table_layout(), fake.clock, stored);
  }

  int run(const std::vector<std::string>& words = {"/NOWAIT"}) {
    fake.terminal.lines.clear();
    write_configuration();
    return app::run_tool(fake.sys, words);
  }

  // What the command line can ask for beyond the conversion itself.
  struct Words {
    bool dry_run = false;
    bool adopt = false;
  };
  // The conversion as the entry routine runs it once the command line is read: the
  // configuration as it is (written by an earlier run or write_configuration), then the
  // converter routine. The result is what the run ends with.
  int convert(Words words) {
    fake.terminal.lines.clear();
    run::Run run(fake.sys);
    run.state().dry_run = words.dry_run;
    run.state().adopt = words.adopt;
    run.state().PROGDIR = "/opt/korvalin/";
    config::Settings settings;
    config::GroupTables groups;
    try {
      if (run.read_configuration(run.state().CONFIGNAME, settings, groups) != report::Result::kDone)
        return 5;
      run.state().LOGREADY = true;
      return report::exit_code(app::KORVALIN(run, settings, groups));
    } catch (const report::ExitRequest& exit) {
      return exit.code;
    }
  }

  // KORVALIN.INI with the settings of this conversion.
  void write_configuration() {
    fake.fs.put("KORVALIN.INI",
                "[SETTINGS]\r\nFMAIL=/bbs/fmail\r\nCONCORD=/bbs/concord\r\n" + settings_);
  }

  // Every file and its bytes.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> out;
    for (const std::string& path : fake.fs.paths()) out[path] = *fake.fs.get(path);
    return out;
  }

  // The TAG field of every record of MAREAS.DAT, in board order.
  Tags board_tags() const {
    Tags tags;
    for (const concord::MareasRecord& r : concord::parse_file(*fake.fs.get(kMareas)))
      tags.push_back(r.TAG.text);
    return tags;
  }

  std::vector<StoredArea> stored() {
    return support::read_table(fake.fs, kFiles, concord::area_table_layout(), fake.clock);
  }

  bool shown(const std::string& line) const {
    for (const std::string& l : fake.terminal.lines)
      if (l == line) return true;
    return false;
  }

  // The lines shown after `line`; none, and a test failure, when it was not shown.
  std::vector<std::string> shown_after(const std::string& line) const {
    const std::vector<std::string>& lines = fake.terminal.lines;
    const auto at = std::find(lines.begin(), lines.end(), line);
    EXPECT_NE(at, lines.end()) << line;
    return at == lines.end() ? std::vector<std::string>{}
                             : std::vector<std::string>(at + 1, lines.end());
  }

  support::FakeSystem fake;

 private:
  std::string settings_;
};

inline std::string no_area(int board) {
  return "No area defined for board " + std::to_string(board);
}

}  // namespace concord_test

// FMail 1.4x to 2.x write area records without the export block of 1.2x and with a chosen number
// of export links: the same installation must convert to the same boards whichever FMail wrote it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../tools/example_installation.h"
#include "app/main_routine.h"
#include "area/area_list.h"
#include "fmail/area_rules.h"
#include "fmail/fmail_ar_reader.h"
#include "run/run.h"
#include "support/fake_system.h"
#include "support/fmail_builder.h"

namespace {

constexpr const char* kMareas = "/bbs/concord/MAREAS.DAT";
constexpr const char* kTable = "/opt/korvalin/AREAS.FDD";
constexpr const char* kIndex = "/opt/korvalin/AREAS.FDI";

struct Converted {
  int code = -1;
  std::string mareas, table, index;
  std::vector<std::string> lines;
};

// A whole run over the sample installation with its areas written with `export_links` links
// (0: the 1.2x records), keeping board numbers and laying out group directories.
Converted convert(std::uint16_t export_links) {
  support::FakeSystem fake;
  fake.terminal.plain_mode = true;
  support::FmailConfig cfg = tools::example_config();
  support::FmailAreaFile ar = tools::example_areas();
  cfg.max_exports = export_links;
  ar.export_links = export_links;
  support::write_fmail(fake.fs, "/bbs/fmail/", cfg, ar);
  fake.fs.put(
      "KORVALIN.INI",
      "[SETTINGS]\r\nFMAIL=/bbs/fmail\r\nCONCORD=/bbs/concord\r\nSTRUCTURED=YES\r\n"
      "KEEPBOARDNUMBERS=YES\r\nRESERVEAREAS=40\r\n[ECHOGROUPS]\r\nA FN FidoNet\r\nB FN\r\n");
  Converted out;
  out.code = app::run_tool(fake.sys, {"/NOWAIT"});
  for (const char* name : {kMareas, kTable, kIndex}) {
    if (!fake.fs.has(name)) ADD_FAILURE() << name << " not written";
  }
  out.mareas = fake.fs.has(kMareas) ? *fake.fs.get(kMareas) : "";
  out.table = fake.fs.has(kTable) ? *fake.fs.get(kTable) : "";
  out.index = fake.fs.has(kIndex) ? *fake.fs.get(kIndex) : "";
  out.lines = fake.terminal.lines;
  return out;
}

TEST(FmailLayouts, LaterRecordsGiveTheSameBoardsAndDatabaseAs12x) {
  const Converted old = convert(0);
  ASSERT_EQ(old.code, 0);
  ASSERT_FALSE(old.mareas.empty());
  EXPECT_TRUE(std::none_of(old.lines.begin(), old.lines.end(), [](const std::string& l) {
    return l.starts_with("- Config record layout");
  }));
  for (const int links : {64, 100, 256}) {
    SCOPED_TRACE(links);
    const Converted later = convert(static_cast<std::uint16_t>(links));
    ASSERT_EQ(later.code, 0);
    EXPECT_TRUE(later.mareas == old.mareas) << "MAREAS.DAT differs";
    EXPECT_TRUE(later.table == old.table) << "AREAS.FDD differs";
    EXPECT_TRUE(later.index == old.index) << "AREAS.FDI differs";
    const std::string size = "- Config record size: " + std::to_string(512 + 10 * links);
    const auto at = std::find(later.lines.begin(), later.lines.end(), size);
    ASSERT_NE(at, later.lines.end());
    ASSERT_NE(at + 1, later.lines.end());
    EXPECT_EQ(*(at + 1),
              "- Config record layout: FMail 1.4x-2.x, " + std::to_string(links) + " export links");
  }
}

// The fields that differ between the layouts, read from one record of the given size.
struct LateFields {
  std::uint32_t security1, flags_off3, attributes, mapped, block;
  std::string qwk;
  bool operator==(const LateFields&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LateFields& f) {
  return out << f.security1 << "/" << f.flags_off3 << "/" << f.attributes << "/" << f.mapped << "/"
             << f.block << "/" << f.qwk;
}

TEST(FmailLayouts, RecordSizeAloneDecidesTheLayoutOrRefusesTheFile) {
  support::FmailArea area;
  area.tag = "SYSOP";
  area.board = 7;
  area.qwk_name = "SYSOPQWK";
  area.options.security = {{{100, 1, 2}, {110, 3, 4}, {120, 5, 6}}};
  area.options.option_byte = 8 + 32;
  area.options.option_word = 16;
  area.options.three_way = 1;
  area.options.block_byte = 3;
  // Export addresses where the other layout keeps the fields, so a wrong layout reads garbage.
  area.export_to.assign(64, {2, 280, 999, 1});
  const LateFields want{100, 6,         fmail::attributes(8 + 32, 16), fmail::mapped_byte(1),
                        3,   "SYSOPQWK"};

  struct Case {
    std::uint16_t record_size;
    std::uint16_t links;  // the layout the rule gives: 0 for 1.2x, or for no FMail's size
  };
  const Case cases[] = {{1024, 0},   {1142, 0},   {1152, 64}, {1153, 0}, {1162, 65},
                        {2512, 200}, {3072, 256}, {3082, 0},  {3073, 0}, {1151, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record_size);
    // Every size but 1,024 and those of the later layout is refused as no FMail's.
    const bool refused = c.links == 0 && c.record_size != 1024;
    support::FakeSystem fake;
    fake.terminal.plain_mode = true;
    support::FmailAreaFile ar;
    ar.export_links = c.links;
    ar.record_size = c.record_size;
    ar.areas = {area, area};
    fake.fs.put("FM/FMAIL.AR", ar.bytes());
    area::AreaList areas;
    {
      run::Run run(fake.sys);
      ASSERT_EQ(report::exit_code(fmail::read_fmail_ar(run, run.inputs(), "FM\\", "", areas)),
                refused ? 5 : 0);
    }
    ASSERT_EQ(areas.size(), refused ? 0u : 2u);
    for (const area::AreaEntry& e : areas) {
      EXPECT_EQ((LateFields{e.security[0].level, e.security[2].flags_off, e.ATTRIBUTES,
                            e.MAPPEDBYTE, e.BLOCKBYTE, e.QWKDESC}),
                want);
      EXPECT_EQ(e.TAG, "SYSOP");
      EXPECT_EQ(e.BOARD, 7u);
    }
    const auto& lines = fake.terminal.lines;
    const auto size = std::find(lines.begin(), lines.end(),
                                "- Config record size: " + std::to_string(c.record_size));
    ASSERT_NE(size, lines.end());
    ASSERT_NE(size + 1, lines.end());
    const std::string layout =
        "- Config record layout: FMail 1.4x-2.x, " + std::to_string(c.links) + " export links";
    if (c.links != 0) {
      EXPECT_EQ(*(size + 1), layout);
    } else {
      EXPECT_FALSE((size + 1)->starts_with("- Config record layout")) << *(size + 1);
    }
    if (refused) {
      EXPECT_EQ(*(size + 1), "! FMail area-configuration FM\\FMAIL.AR has records of " +
                                 std::to_string(c.record_size) +
                                 " bytes, which FMail 1.20 to 2.x never write");
    }
  }
}

}  // namespace

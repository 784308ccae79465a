#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, EveryWordIsLookedAtInAnyLetterCase) {
  struct Case {
    Words words;
    bool help = false;
    bool version = false;
    bool nowait = false;
    bool dry_run = false;
    bool adopt = false;
    bool renumber = false;
    std::optional<std::string> config = std::nullopt;
    bool config_missing = false;
    Words bad = {};
  };
  const Case cases[] = {
      {.words = {}},
      {.words = {"/nowait"}, .nowait = true},
      {.words = {"/NOWAIT ", "/nowait  "}, .nowait = true},
      {.words = {"/cmine"}, .config = "mine.INI"},
      {.words = {"/Cmine.cfg", "/NOWAIT"}, .nowait = true, .config = "mine.cfg"},
      {.words = {"/C  Mine "}, .config = "Mine.INI"},
      {.words = {"/Ca.ini", "/Cb.ini"}, .config = "b.ini"},
      // "/C" alone names no file: it is said, not taken for ".INI".
      {.words = {"/C"}, .config_missing = true},
      {.words = {"/c  ", "/NOWAIT"}, .nowait = true, .config_missing = true},
      {.words = {"/NOWAITX"}, .bad = {"/NOWAITX"}},
      {.words = {" /NOWAIT"}, .bad = {" /NOWAIT"}},
      // The third word and those after it count too.
      {.words = {"/X", "/y", "/third"}, .bad = {"/X", "/y", "/third"}},
      {.words = {"/CKORVALIN", "/NOWAIT", "--dryrun"},
       .nowait = true,
       .config = "KORVALIN.INI",
       .bad = {"--dryrun"}},
      // Help words anywhere; the other words are still read.
      {.words = {"/?", "/garbage"}, .help = true, .bad = {"/garbage"}},
      {.words = {"/NOWAIT", "/?"}, .help = true, .nowait = true},
      {.words = {"?"}, .help = true},
      {.words = {"-h"}, .help = true},
      {.words = {"--dry-run", "--HELP"}, .help = true, .dry_run = true},
      {.words = {"/NOWAIT", "--Version"}, .version = true, .nowait = true},
      {.words = {"--dry-run"}, .dry_run = true},
      {.words = {"/NOWAIT", "--dry-run "}, .nowait = true, .dry_run = true},
      {.words = {"--DRY-RUN", "--Adopt"}, .dry_run = true, .adopt = true},
      {.words = {"--renumber", "/Cmine"}, .renumber = true, .config = "mine.INI"},
      {.words = {"--adopt", "--RENUMBER"}, .adopt = true, .renumber = true},
      {.words = {"--dry-run", "--dry-run", "--adopt", "--adopt", "/NOWAIT"},
       .nowait = true,
       .dry_run = true,
       .adopt = true},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& word : c.words) shown += "[" + word + "] ";
    SCOPED_TRACE(shown);
    const app::CommandLine got = app::parse_command_line(c.words);
    EXPECT_EQ(got.help, c.help);
    EXPECT_EQ(got.version, c.version);
    EXPECT_EQ(got.nowait, c.nowait);
    EXPECT_EQ(got.dry_run, c.dry_run);
    EXPECT_EQ(got.adopt, c.adopt);
    EXPECT_EQ(got.renumber, c.renumber);
    EXPECT_EQ(got.config_name, c.config);
    EXPECT_EQ(got.config_name_missing, c.config_missing);
    EXPECT_EQ(got.bad_words, c.bad);
  }
}

}  // namespace

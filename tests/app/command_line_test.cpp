/*
 * Checks app::parse_command_line against a table in which each row gives the words of one command
 * line and the result expected from them. One loop runs every row and compares all six result
 * fields, so a row also proves that the fields it does not name stay at their defaults.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, WordsSayWhatTheRunDoes) {
  // The defaults describe a run without any words, so a row names only what its words change.
  struct Case {
    Words words;
    bool help = false;
    bool nowait = false;
    bool dry_run = false;
    bool adopt = false;
    std::optional<std::string> config = {};
    Words bad = {};
  };
  // The first rows fix how single words are read: case and trailing blanks do not matter for
  // /NOWAIT, but a leading blank makes it a bad word. A /C name keeps its case, gets .INI when it
  // has no extension, and the last one given wins.
  const Case cases[] = {
      {.words = {}},
      {.words = {"/nowait"}, .nowait = true},
      {.words = {"/NOWAIT ", "/nowait  "}, .nowait = true},
      {.words = {"/cmine"}, .config = "mine.INI"},
      {.words = {"/Cmine.cfg", "/NOWAIT"}, .nowait = true, .config = "mine.cfg"},
      {.words = {"/C"}, .config = ".INI"},
      {.words = {"/C  Mine "}, .config = "Mine.INI"},
      {.words = {"/Ca.ini", "/Cb.ini"}, .config = "b.ini"},
      {.words = {"/NOWAITX"}, .bad = {"/NOWAITX"}},
      {.words = {" /NOWAIT"}, .bad = {" /NOWAIT"}},
      {.words = {"/X", "/y", "/ignored"}, .bad = {"/X", "/y"}},
      // Help words only as the first word, as typed; anything after them is not looked at.
      {.words = {"/?", "/garbage"}, .help = true},
      {.words = {"/?", "--dry-run"}, .help = true},
      {.words = {"-h"}, .help = true},
      {.words = {"--HELP"}, .bad = {"--HELP"}},
      {.words = {"/NOWAIT", "/?"}, .nowait = true, .bad = {"/?"}},
      {.words = {"--dry-run", "--help"}, .dry_run = true, .bad = {"--help"}},
      {.words = {"/NOWAIT", "--version"}, .nowait = true, .bad = {"--version"}},
      // --dry-run and --adopt wherever they stand; the two words looked at are the others.
      {.words = {"--dry-run"}, .dry_run = true},
      {.words = {"/NOWAIT", "--dry-run "}, .nowait = true, .dry_run = true},
      {.words = {"--adopt", "--dry-run", "/Cmine", "/NOWAIT"},
       .nowait = true,
       .dry_run = true,
       .adopt = true,
       .config = "mine.INI"},
      {.words = {"/Cmine", "/NOWAIT", "/third", "--adopt"},
       .nowait = true,
       .adopt = true,
       .config = "mine.INI"},
      {.words = {"/bad", "--adopt", "/worse", "/ignored"},
       .adopt = true,
       .bad = {"/bad", "/worse"}},
      {.words = {"--DRY-RUN", "--Adopt"}, .bad = {"--DRY-RUN", "--Adopt"}},
      {.words = {"--dry-run", "--dry-run", "--adopt", "--adopt", "/NOWAIT"},
       .nowait = true,
       .dry_run = true,
       .adopt = true},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& word : c.words) shown += "[" + word + "] ";
    // Names the row in a failure message; the brackets make blanks at either end of a word
    // visible.
    SCOPED_TRACE(shown);
    const app::CommandLine got = app::parse_command_line(c.words);
    EXPECT_EQ(got.help, c.help);
    EXPECT_EQ(got.nowait, c.nowait);
    EXPECT_EQ(got.dry_run, c.dry_run);
    EXPECT_EQ(got.adopt, c.adopt);
    EXPECT_EQ(got.config_name, c.config);
    // Compared in order and as typed, blanks included.
    EXPECT_EQ(got.bad_words, c.bad);
  }
}

}  // namespace

/*
 * Feeds lists of words to app::parse_command_line and compares the flags, the configuration name
 * and the rejected words with a table of expected results. Each row is one independent call, so a
 * new rule needs only a new row. A failed expectation does not stop the loop, and a trace shows
 * the words of the row that failed.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, WordsSayWhatTheRunDoes) {
  struct Case {
    Words words;
    bool help;
    bool nowait;
    bool dry_run;
    bool adopt;
    std::optional<std::string> config;
    Words bad;
  };
  // No name differs from an empty one: without /C the name stays unset, while a bare /C gives
  // ".INI".
  const std::optional<std::string> none;
  // Blanks after a word are dropped but a leading blank makes it unknown, so "/NOWAIT " is
  // accepted and " /NOWAIT" is reported unchanged. A /C name gets .INI when it has no extension:
  // mine becomes mine.INI, and mine.cfg stays as it is.
  const Case cases[] = {
      {{}, false, false, false, false, none, {}},
      {{"/nowait"}, false, true, false, false, none, {}},
      {{"/NOWAIT ", "/nowait  "}, false, true, false, false, none, {}},
      {{"/cmine"}, false, false, false, false, "mine.INI", {}},
      {{"/Cmine.cfg", "/NOWAIT"}, false, true, false, false, "mine.cfg", {}},
      {{"/C"}, false, false, false, false, ".INI", {}},
      {{"/C  Mine "}, false, false, false, false, "Mine.INI", {}},
      {{"/Ca.ini", "/Cb.ini"}, false, false, false, false, "b.ini", {}},
      {{"/NOWAITX"}, false, false, false, false, none, {"/NOWAITX"}},
      {{" /NOWAIT"}, false, false, false, false, none, {" /NOWAIT"}},
      {{"/X", "/y", "/ignored"}, false, false, false, false, none, {"/X", "/y"}},
      // Help words only as the first word, as typed; anything after them is not looked at.
      {{"/?", "/garbage"}, true, false, false, false, none, {}},
      {{"/?", "--dry-run"}, true, false, false, false, none, {}},
      {{"-h"}, true, false, false, false, none, {}},
      {{"--HELP"}, false, false, false, false, none, {"--HELP"}},
      {{"/NOWAIT", "/?"}, false, true, false, false, none, {"/?"}},
      {{"--dry-run", "--help"}, false, false, true, false, none, {"--help"}},
      {{"/NOWAIT", "--version"}, false, true, false, false, none, {"--version"}},
      // --dry-run and --adopt wherever they stand; the two words looked at are the others.
      {{"--dry-run"}, false, false, true, false, none, {}},
      {{"/NOWAIT", "--dry-run "}, false, true, true, false, none, {}},
      {{"--adopt", "--dry-run", "/Cmine", "/NOWAIT"}, false, true, true, true, "mine.INI", {}},
      {{"/Cmine", "/NOWAIT", "/third", "--adopt"}, false, true, false, true, "mine.INI", {}},
      {{"/bad", "--adopt", "/worse", "/ignored"}, false, false, false, true, none,
       {"/bad", "/worse"}},
      {{"--DRY-RUN", "--Adopt"}, false, false, false, false, none, {"--DRY-RUN", "--Adopt"}},
      {{"--dry-run", "--dry-run", "--adopt", "--adopt", "/NOWAIT"}, false, true, true, true, none,
       {}},
  };
  for (const Case& c : cases) {
    // The brackets make blanks at the ends visible in a failure: "/NOWAIT " shows as [/NOWAIT ].
    std::string shown;
    for (const std::string& word : c.words) shown += "[" + word + "] ";
    SCOPED_TRACE(shown);
    const app::CommandLine got = app::parse_command_line(c.words);
    EXPECT_EQ(got.help, c.help);
    EXPECT_EQ(got.nowait, c.nowait);
    EXPECT_EQ(got.dry_run, c.dry_run);
    EXPECT_EQ(got.adopt, c.adopt);
    EXPECT_EQ(got.config_name, c.config);
    EXPECT_EQ(got.bad_words, c.bad);
  }
}

}  // namespace

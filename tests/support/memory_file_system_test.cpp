// How the in-memory files find a path given in any letter case: as the host's file system does,
// component by component.
#include "support/memory_file_system.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::CaseChoice;

TEST(MemoryLookup, TheSpellingAsWrittenWinsThenUpperCaseThenTheFirstInByteOrder) {
  support::MemoryFileSystem fs;
  fs.put_exact("both/FMail/fmail.cfg", "as written");
  fs.put_exact("both/FMAIL/FMAIL.CFG", "upper case");
  fs.put_exact("upper/FMAIL/AREA.CFG", "FMAIL");
  fs.put_exact("upper/Fmail/AREA.CFG", "Fmail");
  fs.put_exact("mixed/fMAIL/AREA.CFG", "fMAIL");
  fs.put_exact("mixed/Fmail/AREA.CFG", "Fmail");
  fs.put_exact("one/Only.Cfg", "one");

  struct Case {
    std::string given;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"both/FMail/FMAIL.CFG", "as written"},    // each component on its own
      {"both/FMAIL/fmail.cfg", "upper case"},    // upper-cased where not as written
      {"both\\fmail\\FMAIL.CFG", "upper case"},  // either separator
      {"upper/fmail/area.cfg", "FMAIL"},
      {"mixed/fmail/area.cfg", "Fmail"},  // "F" sorts before "f"
      {"mixed/FMAIL/AREA.CFG", "Fmail"},
      {"ONE/only.cfg", "one"},
      {"one/Only.Cfg/x", std::nullopt},  // a file is no directory
      {"none/area.cfg", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(fs.get(c.given), c.found);
  }
  // A new file goes into the directory that the path finds.
  fs.put("mixed/fmail/NEW.LOG", "");
  EXPECT_TRUE(fs.paths().count("mixed/Fmail/NEW.LOG"));

  // Only the choice among several names is said, and once per path.
  const std::vector<CaseChoice> choices = fs.take_case_choices();
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].written, "mixed/fmail");
  EXPECT_EQ(choices[0].taken, "mixed/Fmail");
  EXPECT_EQ(choices[1].written, "mixed/FMAIL");
  EXPECT_EQ(choices[1].taken, "mixed/Fmail");
  EXPECT_EQ(fs.get("mixed/fmail/area.cfg"), "Fmail");
  EXPECT_TRUE(fs.take_case_choices().empty());
}

}  // namespace

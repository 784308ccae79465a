// How a path given in any letter case finds its file, on every host whose names are
// case-sensitive.
#include "platform/path_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::CaseChoice;
using platform::Existence;
using platform::FsError;

// A directory tree given as each directory's listing ("" the current one). Listing one of
// `unlistable` fails with an I/O error (its entries can still be looked at one by one); looking
// at one of `refused` fails as a symbolic-link loop does.
struct TreeLister : platform::DirectoryLister {
  std::map<std::string, std::vector<std::string>> tree;
  std::set<std::string> unlistable, refused;

  Existence has_entry(const std::string& path) override {
    if (refused.count(path)) return {Existence::Answer::kCannotTell, {FsError::Kind::kOther, 40}};
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const auto it = tree.find(dir);
    if (it != tree.end() &&
        std::count(it->second.begin(), it->second.end(), path.substr(dir.size())) > 0)
      return {Existence::Answer::kYes, {}};
    return {Existence::Answer::kNo, {FsError::Kind::kNotFound, 2}};
  }
  platform::Result<std::vector<std::string>> list(const std::string& dir) override {
    if (unlistable.count(dir)) return FsError{FsError::Kind::kOther, 5};
    const auto it = tree.find(dir);
    if (it == tree.end()) return FsError{FsError::Kind::kNotFound, 2};
    return it->second;
  }
};

TEST(PathRule, TheSpellingAsWrittenWinsThenUpperCaseThenTheFirstInByteOrder) {
  TreeLister lister;
  lister.tree = {
      {"", {"both", "upper", "mixed", "one", "locked", "loop", "utf8"}},
      {"both/", {"FMail", "FMAIL"}},
      {"both/FMail/", {"fmail.cfg"}},
      {"both/FMAIL/", {"FMAIL.CFG"}},
      {"upper/", {"FMAIL", "Fmail"}},
      {"upper/FMAIL/", {"AREA.CFG"}},
      {"mixed/", {"fMAIL", "Fmail"}},  // not listed in byte order
      {"mixed/Fmail/", {"AREA.CFG", "NEW.LOG"}},
      {"one/", {"Only.Cfg"}},
      {"locked/", {"areas.fdd", "AREAS.FDI"}},
      {"/", {"abs"}},
      {"/abs/", {"File"}},
      {"utf8/", {"Z\xC3\xBCrich", "M\x84rz"}},  // Zürich in UTF-8, März in code page 437
      {"utf8/Z\xC3\xBCrich/", {"fmail.cfg"}},
  };
  lister.unlistable = {"locked/"};
  lister.refused = {"loop"};

  struct Case {
    std::string given;
    std::string found;
    const char* unlisted = nullptr;  // the directory that could not be listed
  };
  const Case cases[] = {
      {"both/FMail/FMAIL.CFG", "both/FMail/fmail.cfg"},    // each component on its own
      {"both/FMAIL/fmail.cfg", "both/FMAIL/FMAIL.CFG"},    // upper-cased where not as written
      {"both\\fmail\\FMAIL.CFG", "both/FMAIL/FMAIL.CFG"},  // either separator
      {"both\\fmail/", "both/FMAIL/"},
      {"both/fmail", "both/FMAIL"},
      {"upper/fmail", "upper/FMAIL"},  // upper case before any other match: no choice
      {"upper/fmail/area.cfg", "upper/FMAIL/AREA.CFG"},
      {"mixed/fmail", "mixed/Fmail"},  // "F" sorts before "f"
      {"mixed/fmail/area.cfg", "mixed/Fmail/AREA.CFG"},
      {"mixed/FMAIL/AREA.CFG", "mixed/Fmail/AREA.CFG"},
      {"mixed/FMAIL/NEW.LOG", "mixed/Fmail/NEW.LOG"},  // a new file goes where the path leads
      {"mixed/fmail/NEW.LOG", "mixed/Fmail/NEW.LOG"},
      {"ONE/only.cfg", "one/Only.Cfg"},
      {"one/Only.Cfg/x", "one/Only.Cfg/x"},  // a file is no directory
      {"none/x", "none/x"},
      {"none/area.cfg", "none/area.cfg"},
      {"/ABS/FILE", "/abs/File"},
      {"D:MAREAS.DAT", "D:/MAREAS.DAT"},  // a drive alone is its directory
      {"D:", "D:/"},
      {"D:\\CONCORD\\MAREAS.DAT", "D:/CONCORD/MAREAS.DAT"},
      // A name in code page 437 finds its UTF-8 spelling, and then any letter case.
      {"utf8/Z\x81rich/FMAIL.CFG", "utf8/Z\xC3\xBCrich/fmail.cfg"},
      {"utf8/Z\xC3\xBCrich/fmail.cfg", "utf8/Z\xC3\xBCrich/fmail.cfg"},
      {"UTF8/z\x81rich/FMAIL.CFG", "utf8/Z\xC3\xBCrich/fmail.cfg"},
      {"utf8/M\x84rz", "utf8/M\x84rz"},  // as written before anything else
      {"utf8/Z\x81rich/NEW.LOG", "utf8/Z\xC3\xBCrich/NEW.LOG"},
      // A directory that cannot be listed: found only as written or upper-cased, else unknown.
      {"locked/areas.fdd", "locked/areas.fdd"},
      {"locked/areas.fdi", "locked/AREAS.FDI"},
      {"locked/AREAS.FDD", "", "locked/"},
      {"LOCKED/Areas.fdd", "", "locked/"},
      {"locked/NEW.LOG", "", "locked/"},  // nor can it be told that a name is free
      // A look that is refused takes the name as written; its use then meets the refusal.
      {"loop/AREAS.FDD", "loop/AREAS.FDD"},
  };
  platform::CaseChoiceLog choices;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const auto found = platform::resolve_path(c.given, lister, choices);
    if (c.unlisted) {
      ASSERT_FALSE(found);
      EXPECT_EQ(found.error().kind, FsError::Kind::kOther);
      EXPECT_EQ(found.error().os_code, 5);
      EXPECT_EQ(found.error().path, c.unlisted);
    } else {
      ASSERT_TRUE(found);
      EXPECT_EQ(*found, c.found);
    }
  }
  // Only the choice among several names is said, and once per path as written.
  const std::vector<CaseChoice> said = choices.take();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0].written, "mixed/fmail");
  EXPECT_EQ(said[0].taken, "mixed/Fmail");
  EXPECT_EQ(said[1].written, "mixed/FMAIL");
  EXPECT_EQ(said[1].taken, "mixed/Fmail");
  EXPECT_EQ(*platform::resolve_path("mixed/fmail/area.cfg", lister, choices),
            "mixed/Fmail/AREA.CFG");
  EXPECT_TRUE(choices.take().empty());

  // The current directory, unlistable, is named as such.
  lister.unlistable = {""};
  const auto here = platform::resolve_path("Both", lister, choices);
  ASSERT_FALSE(here);
  EXPECT_EQ(here.error().path, "./");
}

TEST(PathRule, EachSpellingIsTriedOnceInItsOrder) {
  struct Case {
    std::string component;
    std::vector<std::string> spellings;
  };
  const Case cases[] = {
      {"fmail.cfg", {"fmail.cfg", "FMAIL.CFG"}},
      {"FMail", {"FMail", "FMAIL"}},
      {"FMAIL.CFG", {"FMAIL.CFG"}},
      // Code page 437 in UTF-8 as well ("\x84" is ä), then upper-cased: only a to z change.
      {"M\x84rz", {"M\x84rz", "M\xC3\xA4rz", "M\x84RZ"}},
      {"Z\x81RICH", {"Z\x81RICH", "Z\xC3\xBCRICH"}},
      {"\xE1\x9B", {"\xE1\x9B", "\xC3\x9F\xC2\xA2"}},  // ß¢
      // UTF-8 already (from a UTF-8 line): never read as code page 437 ("Z├╝rich").
      {"Z\xC3\xBCrich", {"Z\xC3\xBCrich", "Z\xC3\xBCRICH"}},
      {"1997", {"1997"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    EXPECT_EQ(platform::candidate_spellings(c.component), c.spellings);
  }
}

}  // namespace

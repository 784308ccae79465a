#pragma once
// What every file system promises the tool, as one typed suite: the in-memory files that the
// whole-run tests trust, and each host's files in a temporary directory, instantiate it with a
// subject of their own (INSTANTIATE_TYPED_TEST_SUITE_P(Name, FileSystemContract, Subject),
// inside namespace contract).
//
// A subject gives:
//   static constexpr contract::Traits kTraits;   where it legitimately differs
//   platform::FileSystem& fs();
//   std::string path(const std::string& relative);   a path into its directory, "/" separated
//   void put(const std::string& relative, const std::string& bytes);   exactly that name
//   std::optional<std::string> get(const std::string& relative);       exactly that name
//   std::set<std::string> names(const std::string& dir = "");          as stored
//   std::vector<std::string> make_special_files();   devices or FIFOs made at the top, by name;
//                                                    none where it cannot make them
//   bool is_special(const std::string& relative);
//   bool make_unlistable(const std::string& dir);    listing `dir` fails from now on (an I/O
//                                                    error); false where it cannot be made to
// A host's subject keeps its files in a temporary directory (InTempDir gives the first four).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace contract {

// Where an uncommitted replacement is while it is written.
enum class InProgress {
  kUnnamed,    // nowhere in the directory until committed: a kill leaves nothing
  kTemporary,  // under a hidden ".NAME....tmp" beside the target; what a kill leaves of it is the
               // implementation's to say
};

struct Traits {
  // The system matches names ignoring letter case itself: the path rule is not used, no
  // choice among names is made, and no directory is listed to find a name.
  bool names_ignore_case = false;
  // An exclusive hold refuses every other open, reading and appending too (a share mode), not
  // only the opens that ask to write in place.
  bool hold_refuses_every_open = false;
  // A new file may be made in any directory: the in-memory files have no directories apart from
  // the names of the files in them.
  bool every_directory_exists = false;
  InProgress in_progress = InProgress::kUnnamed;
};

// The part of a subject that keeps its files in a temporary directory: the hosts'.
class InTempDir {
 public:
  std::string path(const std::string& relative) const { return dir_ / relative; }
  void put(const std::string& relative, const std::string& bytes) { dir_.put(relative, bytes); }
  std::optional<std::string> get(const std::string& relative) const {
    if (!std::filesystem::exists(support::TempDir::native(path(relative)))) return std::nullopt;
    return dir_.get(relative);
  }
  std::set<std::string> names(const std::string& dir = "") const { return dir_.names(dir); }

 protected:
  support::TempDir dir_;
};

template <class Subject>
class FileSystemContract : public testing::Test {
 protected:
  static constexpr Traits kTraits = Subject::kTraits;
  Subject subject;
  platform::FileSystem& fs() { return subject.fs(); }
  std::string path(const std::string& relative) { return subject.path(relative); }
};

TYPED_TEST_SUITE_P(FileSystemContract);

using support::bytes;
using support::read_all;

TYPED_TEST_P(FileSystemContract, PathsFindTheirFileInAnyLetterCaseWithEitherSeparator) {
  auto& fs = this->fs();
  this->subject.put("FMail/sub/fmail.cfg", "cfg");
  if (!this->kTraits.names_ignore_case) {
    this->subject.put("FMail/Exact.ar", "exact");
    this->subject.put("FMail/EXACT.AR", "upper");
  }
  struct Case {
    std::string path;
    std::optional<std::string> contents;
    bool case_sensitive_only = false;
  };
  const Case cases[] = {
      {"FMAIL\\SUB\\FMAIL.CFG", "cfg"},
      {"FMail/sub\\Fmail.Cfg", "cfg"},
      {"fmail/sub/fmail.cfg", "cfg"},
      {"FMail\\sub\\fmail.cfg", "cfg"},
      {"FMAIL/Exact.ar", "exact", true},  // an exact match wins over the others
      {"FMAIL/EXACT.AR", "upper", true},
      {"FMAIL/exact.AR", "upper", true},  // no exact match: the lowest in byte order
      {"FMAIL/SUB/FMAIL.AR", std::nullopt},
      {"FMAIL\\FMAIL.AR", std::nullopt},
      {"NOSUCH/FMAIL.CFG", std::nullopt},
      {"NO\\FMAIL.AR", std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.case_sensitive_only && this->kTraits.names_ignore_case) continue;
    const std::string path = this->path(c.path);
    SCOPED_TRACE(path);
    EXPECT_EQ(fs.exists(path).yes(), c.contents.has_value());
    auto file = fs.open_read(path);
    ASSERT_EQ(file.ok(), c.contents.has_value());
    if (c.contents) {
      EXPECT_EQ(read_all(**file), *c.contents);
      EXPECT_EQ(*fs.file_size(path), c.contents->size());
    } else {
      EXPECT_TRUE(fs.exists(path).no());
      EXPECT_TRUE(file.error().not_found());
      EXPECT_TRUE(fs.file_size(path).error().not_found());
    }
  }
  EXPECT_TRUE(fs.exists(this->path("FMAIL")).no());  // a directory is not a file
  EXPECT_FALSE(fs.open_read(this->path("FMAIL")));
  EXPECT_FALSE(fs.file_size(this->path("FMAIL")));
}

// Where names are case-sensitive, each component is found as written, else upper-cased, else
// as the first of its matches in byte order; only a choice among several names is reported,
// once per path.
TYPED_TEST_P(FileSystemContract, AChoiceAmongNamesIsReportedOncePerPath) {
  auto& fs = this->fs();
  if (this->kTraits.names_ignore_case) {
    this->subject.put("mixed/Fmail/AREA.CFG", "Fmail");
    EXPECT_TRUE(fs.exists(this->path("MIXED/fmail/area.cfg")).yes());
    EXPECT_TRUE(fs.take_case_choices().empty());
    return;
  }
  this->subject.put("both/FMail/fmail.cfg", "as written");
  this->subject.put("both/FMAIL/FMAIL.CFG", "upper case");
  this->subject.put("mixed/fMAIL/AREA.CFG", "fMAIL");
  this->subject.put("mixed/Fmail/AREA.CFG", "Fmail");
  struct Case {
    std::string path;
    std::string contents;
  };
  const Case cases[] = {
      {"both/FMail/FMAIL.CFG", "as written"}, {"both/FMAIL/fmail.cfg", "upper case"},
      {"mixed/fmail/area.cfg", "Fmail"},  // "F" sorts before "f"
      {"mixed/fmail/AREA.CFG", "Fmail"},      {"mixed/FMAIL/AREA.CFG", "Fmail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto file = fs.open_read(this->path(c.path));
    ASSERT_TRUE(file);
    EXPECT_EQ(read_all(**file), c.contents);
  }
  const std::vector<platform::CaseChoice> choices = fs.take_case_choices();
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].written, this->path("mixed/fmail"));
  EXPECT_EQ(choices[0].taken, this->path("mixed/Fmail"));
  EXPECT_EQ(choices[1].written, this->path("mixed/FMAIL"));
  EXPECT_EQ(choices[1].taken, this->path("mixed/Fmail"));
  EXPECT_TRUE(fs.exists(this->path("mixed/fmail/area.cfg")).yes());
  EXPECT_TRUE(fs.take_case_choices().empty());
}

// A directory that cannot be listed leaves it unknown whether a name that differs only in
// letter case is there: never "missing", so that no second file and no new database is made
// beside the one that is there.
TYPED_TEST_P(FileSystemContract, ADirectoryThatCannotBeListedMakesNoFileMissing) {
  auto& fs = this->fs();
  this->subject.put("db/areas.fdd", "table");
  if (!this->subject.make_unlistable("db")) {
    ASSERT_TRUE(this->kTraits.names_ignore_case) << "the rule needs listings to find names";
    EXPECT_TRUE(fs.exists(this->path("db/AREAS.FDD")).yes()) << "the system finds it itself";
    return;
  }
  const std::string dir = this->path("db") + "/";
  auto expect_unknown = [&](const platform::FsError& error) {
    EXPECT_EQ(error.kind, platform::FsError::Kind::kOther);
    EXPECT_NE(error.os_code, 0);
    EXPECT_EQ(error.path, dir);
  };
  const std::string path = this->path("db/AREAS.FDD");
  const platform::Existence found = fs.exists(path);
  EXPECT_TRUE(found.cannot_tell());
  expect_unknown(found.error);
  expect_unknown(fs.file_size(path).error());
  expect_unknown(fs.open_read(path).error());
  expect_unknown(fs.open_update(path).error());
  expect_unknown(fs.open_exclusive(path).error());
  expect_unknown(fs.open_append(path).error());
  expect_unknown(fs.create_replacement(path).error());
  expect_unknown(fs.open_append(this->path("db/NEW.LOG")).error());
  // The name as it is on the disk needs no listing.
  EXPECT_TRUE(fs.exists(this->path("db/areas.fdd")).yes());
  auto file = fs.open_read(this->path("db/areas.fdd"));
  ASSERT_TRUE(file);
  EXPECT_EQ(read_all(**file), "table");
  EXPECT_EQ(this->subject.names("db"), std::set<std::string>{"areas.fdd"});
}

TYPED_TEST_P(FileSystemContract, NewFilesKeepTheGivenName) {
  auto& fs = this->fs();
  this->subject.put("concord/old.dat", "");
  auto file = fs.open_append(this->path("CONCORD\\MAREAS.DAT"));
  ASSERT_TRUE(file);
  EXPECT_TRUE((*file)->write(bytes("board")));
  file->reset();
  EXPECT_EQ(this->subject.names("concord"), (std::set<std::string>{"MAREAS.DAT", "old.dat"}));
  EXPECT_EQ(this->subject.get("concord/MAREAS.DAT"), "board");
}

TYPED_TEST_P(FileSystemContract, ANameInUtf8IsFoundByItsUtf8AndByItsCodePage437Spelling) {
  auto& fs = this->fs();
  const std::string zurich = "Z\xC3\xBCrich", lodz = "\xC5\x81\xC3\xB3\x64\xC5\xBA";  // Łódź
  this->subject.put(zurich + "/" + lodz + ".ini", "cfg");
  // Code page 437 has ü ("\x81") but no Ł: a name with an Ł is reached only in UTF-8.
  for (const std::string& path : {zurich + "/" + lodz + ".ini", "Z\x81rich\\" + lodz + ".INI"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(fs.exists(this->path(path)).yes());
    auto file = fs.open_read(this->path(path));
    ASSERT_TRUE(file);
    EXPECT_EQ(read_all(**file), "cfg");
  }
  auto log = fs.open_append(this->path("z\x81rich/" + lodz + ".log"));
  ASSERT_TRUE(log);
  log->reset();
  EXPECT_EQ(this->subject.names(zurich), (std::set<std::string>{lodz + ".ini", lodz + ".log"}));
}

TYPED_TEST_P(FileSystemContract, UpdateKeepsTheContentsAndAppendingNeverEmptiesAFile) {
  auto& fs = this->fs();
  this->subject.put("a.dat", "0123456789");
  {
    auto file = fs.open_update(this->path("A.DAT"));
    ASSERT_TRUE(file);
    EXPECT_TRUE((*file)->write(bytes("ab")));
    EXPECT_TRUE((*file)->flush());
  }
  EXPECT_EQ(this->subject.get("a.dat"), "ab23456789");
  // Two handles appending, as two runs sharing a log: neither writes over the other.
  auto first = fs.open_append(this->path("A.DAT"));
  auto second = fs.open_append(this->path("a.dat"));
  ASSERT_TRUE(first && second);
  EXPECT_TRUE((*first)->write(bytes("<1>")));
  EXPECT_TRUE((*second)->write(bytes("<2>")));
  EXPECT_TRUE((*first)->write(bytes("<3>")));
  EXPECT_EQ(*(*first)->size(), 19u);
  first->reset();
  second->reset();
  EXPECT_EQ(this->subject.get("a.dat"), "ab23456789<1><2><3>");
  // The opening that never waits for a FIFO's reader appends to a file as open_append does, and
  // makes the file when it is missing.
  auto now = fs.open_append_now(this->path("a.dat"));
  ASSERT_TRUE(now);
  EXPECT_TRUE((*now)->write(bytes("<4>")));
  now->reset();
  EXPECT_EQ(this->subject.get("a.dat"), "ab23456789<1><2><3><4>");
  auto made = fs.open_append_now(this->path("NEW.LOG"));
  ASSERT_TRUE(made);
  made->reset();
  EXPECT_EQ(this->subject.get("NEW.LOG"), "");
}

TYPED_TEST_P(FileSystemContract, AnExclusiveHoldRefusesTheOtherWritingOpensUntilDropped) {
  auto& fs = this->fs();
  this->subject.put("areas.fdd", "table");
  const std::string path = this->path("AREAS.FDD");
  {
    auto holder = fs.open_exclusive(path);
    ASSERT_TRUE(holder);
    EXPECT_TRUE(fs.open_exclusive(path).error().in_use());  // a second open file, same process
    EXPECT_TRUE(fs.open_update(path).error().in_use());
    if (this->kTraits.hold_refuses_every_open) {
      EXPECT_TRUE(fs.open_read(path).error().in_use());
      EXPECT_TRUE(fs.open_append(path).error().in_use());
    } else {
      EXPECT_EQ(this->subject.get("areas.fdd"), "table");
      EXPECT_TRUE(fs.open_read(path));  // exclusive use stops only those who ask to write
    }
    EXPECT_TRUE(fs.open_exclusive(this->path("MISSING")).error().not_found());
  }
  EXPECT_EQ(this->subject.get("areas.fdd"), "table");
  EXPECT_TRUE(fs.open_exclusive(path));
}

TYPED_TEST_P(FileSystemContract, ACommittedReplacementTakesTheTargetsPlace) {
  auto& fs = this->fs();
  this->subject.put("areas.fdd", "old table");
  auto made = fs.create_replacement(this->path("AREAS.FDD"));
  ASSERT_TRUE(made);
  auto& replacement = *made;
  EXPECT_TRUE(replacement->write(bytes("new table")));
  EXPECT_EQ(this->subject.get("areas.fdd"), "old table");  // untouched until committed
  const auto committed = replacement->commit();
  ASSERT_TRUE(committed);
  EXPECT_EQ(committed->ownership, platform::Ownership::kKept);
  EXPECT_FALSE(replacement->commit());
  // The handle stays on the file, now under the target's name.
  EXPECT_TRUE(replacement->write(bytes("!")));
  replacement.reset();
  EXPECT_EQ(this->subject.get("areas.fdd"), "new table!");
  EXPECT_EQ(this->subject.names(), std::set<std::string>{"areas.fdd"});
}

TYPED_TEST_P(FileSystemContract, AnUncommittedReplacementLeavesTheTargetAndNoTrace) {
  auto& fs = this->fs();
  this->subject.put("areas.fdi", "old index");
  {
    auto replacement = fs.create_replacement(this->path("AREAS.FDI"));
    ASSERT_TRUE(replacement);
    EXPECT_TRUE((*replacement)->write(bytes("half an ind")));
    const std::set<std::string> meanwhile = this->subject.names();
    if (this->kTraits.in_progress == contract::InProgress::kUnnamed) {
      EXPECT_EQ(meanwhile, std::set<std::string>{"areas.fdi"});
    } else {
      ASSERT_EQ(meanwhile.size(), 2u);
      const std::string temporary = *meanwhile.begin();  // "." sorts first
      EXPECT_EQ(temporary.front(), '.');
      EXPECT_EQ(temporary.substr(temporary.size() - 4), ".tmp");
    }
  }
  {
    auto missing = fs.create_replacement(this->path("NEW.DAT"));
    ASSERT_TRUE(missing);
  }
  EXPECT_EQ(this->subject.get("areas.fdi"), "old index");
  EXPECT_EQ(this->subject.names(), std::set<std::string>{"areas.fdi"});
  if (!this->kTraits.every_directory_exists) {
    EXPECT_TRUE(fs.create_replacement(this->path("NO\\SUCH\\DIR\\MAREAS.DAT")).error().not_found());
  }
}

TYPED_TEST_P(FileSystemContract, AMissingTargetIsCreatedUnderTheGivenName) {
  auto& fs = this->fs();
  auto replacement = fs.create_replacement(this->path("AREAS.FDD"));
  ASSERT_TRUE(replacement);
  if (this->kTraits.in_progress == contract::InProgress::kUnnamed) {
    EXPECT_EQ(this->subject.names(), std::set<std::string>{});  // unnamed until committed
  }
  EXPECT_TRUE((*replacement)->write(bytes("table")));
  ASSERT_TRUE((*replacement)->commit(platform::Naming::kNew));
  replacement->reset();
  EXPECT_EQ(this->subject.names(), std::set<std::string>{"AREAS.FDD"});
  EXPECT_EQ(this->subject.get("AREAS.FDD"), "table");
}

// Two runs creating the same file at once: the later one must not replace the earlier one's.
TYPED_TEST_P(FileSystemContract, ANewFileNeverTakesAnExistingName) {
  auto& fs = this->fs();
  auto late = fs.create_replacement(this->path("AREAS.FDD"));
  ASSERT_TRUE(late);
  EXPECT_TRUE((*late)->write(bytes("late")));
  this->subject.put("AREAS.FDD", "early");
  const auto committed = (*late)->commit(platform::Naming::kNew);
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().kind, platform::FsError::Kind::kExists);
  late->reset();
  EXPECT_EQ(this->subject.get("AREAS.FDD"), "early");
  EXPECT_EQ(this->subject.names(), std::set<std::string>{"AREAS.FDD"});
}

// The database's way: the old table stays held while its replacement moves in, the replacement
// is held from the moment it takes the name, and is itself replaced by the next write-back.
TYPED_TEST_P(FileSystemContract, AHolderReplacesTheFileItHoldsAndKeepsHoldingIt) {
  auto& fs = this->fs();
  this->subject.put("areas.fdd", "first");
  const std::string path = this->path("AREAS.FDD");
  auto old_holder = std::move(*fs.open_exclusive(path));
  ASSERT_NE(old_holder, nullptr);
  auto second = std::move(*fs.create_replacement(path));
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->lock());
  EXPECT_TRUE(second->write(bytes("second")));
  ASSERT_TRUE(second->commit());
  old_holder.reset();
  EXPECT_TRUE(fs.open_exclusive(path).error().in_use());
  EXPECT_TRUE(fs.open_update(path).error().in_use());
  auto third = std::move(*fs.create_replacement(path));
  ASSERT_NE(third, nullptr);
  ASSERT_TRUE(third->lock());
  EXPECT_TRUE(third->write(bytes("third")));
  ASSERT_TRUE(third->commit());
  second.reset();
  EXPECT_TRUE(fs.open_update(path).error().in_use());
  third.reset();
  {
    auto next = fs.open_exclusive(path);
    ASSERT_TRUE(next);
    EXPECT_EQ(read_all(**next), "third");
  }
  EXPECT_TRUE(fs.open_update(path));
  EXPECT_EQ(this->subject.get("areas.fdd"), "third");
  EXPECT_EQ(this->subject.names(), std::set<std::string>{"areas.fdd"});
}

// Only regular files are read or replaced: a replacement renamed over a device node would
// replace the node, and a FIFO without a writer would block the open. A log may go anywhere.
TYPED_TEST_P(FileSystemContract, DevicesAndFifosAreNeitherReadNorReplacedAndNeverWaitedOn) {
  auto& fs = this->fs();
  const std::vector<std::string> specials = this->subject.make_special_files();
  if (specials.empty()) GTEST_SKIP() << "no device or FIFO can be made here";
  for (const std::string& name : specials) {
    const std::string path = this->path(name);
    SCOPED_TRACE(path);
    EXPECT_TRUE(fs.exists(path).yes());
    EXPECT_FALSE(fs.file_size(path));
    EXPECT_FALSE(fs.open_read(path));  // a FIFO without a writer would block here
    EXPECT_FALSE(fs.open_update(path));
    EXPECT_FALSE(fs.open_exclusive(path));
    EXPECT_FALSE(fs.create_replacement(path));
    EXPECT_TRUE(this->subject.is_special(name));
  }
  EXPECT_TRUE(fs.open_append(this->path(specials.back()))) << "a log may go to a device";
  this->subject.put("plain", "x");
  EXPECT_TRUE(fs.open_read(this->path("plain")));
}

REGISTER_TYPED_TEST_SUITE_P(
    FileSystemContract, PathsFindTheirFileInAnyLetterCaseWithEitherSeparator,
    AChoiceAmongNamesIsReportedOncePerPath, ADirectoryThatCannotBeListedMakesNoFileMissing,
    NewFilesKeepTheGivenName, ANameInUtf8IsFoundByItsUtf8AndByItsCodePage437Spelling,
    UpdateKeepsTheContentsAndAppendingNeverEmptiesAFile,
    AnExclusiveHoldRefusesTheOtherWritingOpensUntilDropped,
    ACommittedReplacementTakesTheTargetsPlace, AnUncommittedReplacementLeavesTheTargetAndNoTrace,
    AMissingTargetIsCreatedUnderTheGivenName, ANewFileNeverTakesAnExistingName,
    AHolderReplacesTheFileItHoldsAndKeepsHoldingIt,
    DevicesAndFifosAreNeitherReadNorReplacedAndNeverWaitedOn);

}  // namespace contract

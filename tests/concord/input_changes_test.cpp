// Whole runs in which another program changes an input file after the run read it: nothing is
// replaced from a setup that is neither the old one nor the new one.
#include <functional>

#include "concord/conversion_run.h"

namespace {

using concord_test::Conversion;
using concord_test::kFiles;
using concord_test::kMareas;
using concord_test::kOldList;
using Call = support::FaultyFileSystem::Call;

TEST(InputChanges, AnInputChangedBeforeTheReplacementFailsTheRunAndReplacesNothing) {
  struct Input {
    const char* path;
    const char* message;
  };
  const Input inputs[] = {
      {"KORVALIN.INI", "! Config-file KORVALIN.INI changed while it was read, run again"},
      {"/bbs/fmail/FMAIL.CFG",
       "! FMail-configuration file /bbs/fmail/FMAIL.CFG changed while it was read, run again"},
      {"/bbs/fmail/FMAIL.AR",
       "! FMail area-configuration /bbs/fmail/FMAIL.AR changed while it was read, run again"},
  };
  struct Change {
    const char* what;
    std::function<void(support::MemoryFileSystem&, const std::string&)> make;
    bool caused;  // the file cannot be looked at any more: a "- Cause: " line follows
  };
  const Change changes[] = {
      {"replaced by a new file of the same contents",
       [](support::MemoryFileSystem& fs, const std::string& path) { fs.put(path, *fs.get(path)); },
       false},
      {"rewritten in place, same size",
       [](support::MemoryFileSystem& fs, const std::string& path) {
         const std::string bytes = *fs.get(path);
         auto file = std::move(*fs.open_update(path));
         ASSERT_TRUE(file->write({reinterpret_cast<const std::uint8_t*>(bytes.data()), 1}));
       },
       false},
      {"removed", [](support::MemoryFileSystem& fs, const std::string& path) { fs.remove(path); },
       true},
  };
  // The database is written back just before MAREAS.DAT is replaced: a change seen at its
  // write-back leaves it as it was; one that comes while it is written back leaves it written,
  // and MAREAS.DAT still the old one.
  struct When {
    const char* what;
    Call call;
    std::string file;
    bool database_kept;
  };
  const When whens[] = {
      {"before the database is written back", Call::kCreateReplacement, kMareas, true},
      {"while the database is written back", Call::kCreateReplacement, kFiles.index, false},
  };
  for (const Input& input : inputs) {
    for (const Change& change : changes) {
      for (const When& when : whens) {
        SCOPED_TRACE(std::string(input.path) + " " + change.what + " " + when.what);
        Conversion c("KEEPBOARDNUMBERS=YES\r\n");
        c.database({{"A", 2, true}});
        c.areas({"A", "B"});
        c.fake.fs.put(kMareas, kOldList);
        const std::string table = *c.fake.fs.get(kFiles.table);
        support::MemoryFileSystem& fs = c.fake.fs;
        const std::string path = input.path;
        c.fake.faults.on_call(when.call, when.file,
                              [&fs, &change, path] { change.make(fs, path); });
        EXPECT_EQ(c.run(), 5);
        const std::vector<std::string>& lines = c.fake.terminal.lines;
        const auto at = std::find(lines.begin(), lines.end(), input.message);
        ASSERT_NE(at, lines.end());
        if (change.caused) {
          EXPECT_EQ(*(at + 1), "- Cause: " + platform::os_error_text(2));
        }
        EXPECT_EQ(*(at + (change.caused ? 2 : 1)),
                  "- Closing Concord area-configuration /bbs/concord/MAREAS.DAT");
        EXPECT_EQ(*c.fake.fs.get(kMareas), kOldList);
        EXPECT_EQ(*c.fake.fs.get(kFiles.table) == table, when.database_kept);
        EXPECT_EQ(c.fake.fs.paths().size(), change.caused ? 5u : 6u) << "nothing left behind";
      }
    }
  }
}

TEST(InputChanges, WithoutTheDatabaseTheCheckComesJustBeforeTheReplacement) {
  Conversion c("");
  c.areas({"A", "B"});
  c.fake.fs.put(kMareas, kOldList);
  support::MemoryFileSystem& fs = c.fake.fs;
  c.fake.faults.on_call(Call::kCreateReplacement, kMareas,
                        [&fs] { fs.put("/bbs/fmail/FMAIL.AR", *fs.get("/bbs/fmail/FMAIL.AR")); });
  EXPECT_EQ(c.run(), 5);
  EXPECT_TRUE(c.shown(
      "! FMail area-configuration /bbs/fmail/FMAIL.AR changed while it was read, run again"));
  EXPECT_EQ(*c.fake.fs.get(kMareas), kOldList);

  EXPECT_EQ(c.run(), 0) << "run again";
  EXPECT_EQ(c.board_tags(), (concord_test::Tags{"A", "B"}));
}

}  // namespace

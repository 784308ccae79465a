// What tells one file, or one version of a file, from another on the real file system.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/posix/posix_file_system.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

using platform::PosixFileSystem;
using support::bytes;
using support::TempDir;

// Sets the access time to a fixed second and the modification time to that second plus the given
// nanoseconds. The system moves the change time to the present on each call, and no caller can
// choose it. A failed ASSERT here leaves only this helper, so the calling test runs on.
void set_modified(const std::string& path, long nanoseconds) {
  const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(PosixFileIdentity, ChangesWithTheFileItsSizeAndItsTimeToTheNanosecond) {
  TempDir dir;
  dir.put("fmail.ar", "areas");
  const std::string path = dir / "FMAIL.AR";  // found ignoring case, as every path
  const std::string named = dir / "fmail.ar";
  PosixFileSystem fs;
  set_modified(named, 1);
  const auto first = fs.identity(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size, 5u);
  EXPECT_EQ(*fs.identity(path), *first) << "nothing changed";

  set_modified(named, 2);
  EXPECT_NE(*fs.identity(path), *first) << "one nanosecond later";
  set_modified(named, 1);
  EXPECT_EQ(fs.identity(path)->modified, first->modified);
  EXPECT_NE(*fs.identity(path), *first) << "the time put back: the change time tells";

  // Made while the old fmail.ar still exists, so the two are distinct files. Size (5 bytes) and
  // modification time (1 ns past the second) equal those of the first version, which leaves the
  // file itself to tell them apart.
  dir.put("new.ar", "areas");
  set_modified(dir / "new.ar", 1);
  std::filesystem::rename(dir / "new.ar", dir / "fmail.ar");
  const auto renamed = fs.identity(path);
  ASSERT_TRUE(renamed);
  EXPECT_NE(renamed->file, first->file) << "another file under the same name";
  EXPECT_EQ(renamed->modified, first->modified);

  // Rewriting keeps the file but changes its length: "areas and more" is 14 bytes, where "areas"
  // was 5.
  dir.put("fmail.ar", "areas and more");  // written in place
  set_modified(named, 1);
  EXPECT_EQ(fs.identity(path)->file, renamed->file);
  EXPECT_EQ(fs.identity(path)->size, 14u);

  std::filesystem::remove(dir / "fmail.ar");
  EXPECT_TRUE(fs.identity(path).error().not_found());
}

// What the run read is what its handle has open, whatever the name names by then; a file
// rewritten in place with its old size and time stamp put back is another version.
TEST(PosixFileIdentity, AnOpenFileTellsItsOwnVersion) {
  TempDir dir;
  dir.put("fmail.ar", "areas");
  const std::string named = dir / "fmail.ar";
  set_modified(named, 7);
  PosixFileSystem fs;
  auto file = fs.open_read(dir / "FMAIL.AR");
  ASSERT_TRUE(file);
  const auto held = (*file)->identity();
  ASSERT_TRUE(held);
  EXPECT_EQ(*held, *fs.identity(named));

  ::usleep(10'000);  // change times are kept in clock ticks
  // Five bytes again, and the next line puts the time stamp back to 7, so size, modification time
  // and file all match the held version. Only the change time can differ, and the pause above
  // gives it time to reach a later tick.
  dir.put("fmail.ar", "AREAS");
  set_modified(named, 7);
  EXPECT_EQ(fs.identity(named)->size, held->size);
  EXPECT_EQ(fs.identity(named)->modified, held->modified);
  EXPECT_NE(*fs.identity(named), *held);

  // The old file lives on as moved.ar, so the put below has to create a new file instead of
  // rewriting the old one, and the new one cannot reuse the old inode number.
  std::filesystem::rename(named, dir / "moved.ar");
  dir.put("fmail.ar", "areas");
  EXPECT_EQ((*file)->identity()->file, held->file) << "the handle keeps its file";
  EXPECT_NE(fs.identity(named)->file, held->file);
}

TEST(PosixFileIdentity, ACommitSaysHowManyNamesTheReplacedFileHad) {
  TempDir dir;
  PosixFileSystem fs;
  struct Case {
    const char* what;
    int more_names;
    std::uint64_t old_names;
  };
  // The count includes the target's own name: MAREAS.DAT with COPY0 and COPY1 makes 3.
  const Case cases[] = {{"one name", 0, 1}, {"two more names", 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.put("MAREAS.DAT", "old");
    for (int k = 0; k < c.more_names; ++k)
      std::filesystem::create_hard_link(dir / "MAREAS.DAT", dir / ("COPY" + std::to_string(k)));
    auto replacement = std::move(*fs.create_replacement(dir / "MAREAS.DAT"));
    ASSERT_TRUE(replacement->write(bytes("new")));
    const auto committed = replacement->commit();
    ASSERT_TRUE(committed);
    EXPECT_EQ(committed->old_names, c.old_names);
    EXPECT_EQ(dir.get("MAREAS.DAT"), "new");
    // The commit gives MAREAS.DAT a new file and leaves the old one untouched, so its other hard
    // links still read "old". Writing in place would have changed them all.
    for (int k = 0; k < c.more_names; ++k) EXPECT_EQ(dir.get("COPY" + std::to_string(k)), "old");
  }
  auto fresh = std::move(*fs.create_replacement(dir / "NEW.DAT"));
  const auto committed = fresh->commit(platform::Naming::kNew);
  ASSERT_TRUE(committed);
  EXPECT_EQ(committed->old_names, 0u) << "a new file replaced none";
}

}  // namespace

// How the host's file system finds a path given in any letter case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/posix/posix_file_system.h"
#include "platform/temp_dir.h"

namespace {

using platform::CaseChoice;
using testing_support::TempDir;

// Needs a file system that tells letter cases apart; otherwise each pair of directories below
// would be a single one.
TEST(PosixLookup, TheSpellingAsWrittenWinsThenUpperCaseThenTheFirstInByteOrder) {
  TempDir dir;
  for (const char* d :
       {"both/FMail", "both/FMAIL", "upper/FMAIL", "upper/Fmail", "mixed/fMAIL", "mixed/Fmail"})
    std::filesystem::create_directories(dir / d);
  dir.put("both/FMail/fmail.cfg", "as written");
  dir.put("both/FMAIL/FMAIL.CFG", "upper case");

  platform::PosixFileSystem fs;
  struct Case {
    std::string given;
    std::string found;
  };
  // Each component is looked up by itself. For mixed/FMAIL/NEW.LOG no FMAIL exists, so Fmail is
  // taken, and NEW.LOG, which is missing, stays as written. A path with nothing to find, like
  // none/x, comes back unchanged.
  const Case cases[] = {
      {dir / "both/FMail/FMAIL.CFG", dir / "both/FMail/fmail.cfg"},
      {dir / "both/fmail", dir / "both/FMAIL"},
      {dir / "upper/fmail", dir / "upper/FMAIL"},
      {dir / "mixed/fmail", dir / "mixed/Fmail"},  // "F" sorts before "f"
      {dir / "mixed/FMAIL/NEW.LOG", dir / "mixed/Fmail/NEW.LOG"},
      {dir / "none/x", dir / "none/x"},
      {"D:MAREAS.DAT", "D:/MAREAS.DAT"},  // a drive alone is its directory
      {"D:", "D:/"},
      {"D:\\CONCORD\\MAREAS.DAT", "D:/CONCORD/MAREAS.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(fs.resolve(c.given), c.found);
  }
  // Only the choice among several names is said, and once per path.
  const std::vector<CaseChoice> choices = fs.take_case_choices();
  // both/fmail and upper/fmail also had two candidates, but upper case settled those without a
  // report. The entry for mixed/FMAIL/NEW.LOG ends at the component where the choice was made.
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].written, dir / "mixed/fmail");
  EXPECT_EQ(choices[0].taken, dir / "mixed/Fmail");
  EXPECT_EQ(choices[1].written, dir / "mixed/FMAIL");
  EXPECT_EQ(choices[1].taken, dir / "mixed/Fmail");
  // Taking the choices empties the list, but the path stays known as reported, so resolving it
  // again adds nothing.
  fs.resolve(dir / "mixed/fmail");
  EXPECT_TRUE(fs.take_case_choices().empty());

  // Only fmail.cfg exists there, so opening must go through the same lookup as resolve().
  const auto file = fs.open_read(dir / "both/FMail/FMAIL.CFG");
  ASSERT_TRUE(file);
}

}  // namespace

namespace {

TEST(PosixRegularFiles, DevicesAndFifosAreNeitherReadNorReplacedAndNeverWaitedOn) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", dir / "MAREAS.DAT");
  platform::PosixFileSystem fs;
  for (const std::string& path : {dir / "fifo", dir / "MAREAS.DAT"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(fs.exists(path).yes());
    EXPECT_FALSE(fs.file_size(path));
    EXPECT_FALSE(fs.open_read(path));  // a FIFO without a writer would block here
    EXPECT_FALSE(fs.open_update(path));
    EXPECT_FALSE(fs.open_exclusive(path));
    EXPECT_FALSE(fs.create_replacement(path));
  }
  // The refused replacement must not have put a plain file in place of the link.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "MAREAS.DAT"));
  EXPECT_TRUE(fs.open_append(dir / "MAREAS.DAT")) << "a log may go to a device";
  // The counterpart: the same object does read an ordinary file, so the refusals above are due to
  // the kind of file.
  dir.put("plain", "x");
  EXPECT_TRUE(fs.open_read(dir / "plain"));
}

TEST(PosixRegularFiles, AnAppendingOpenThatMustNotWaitTellsAFifoWithoutAReader) {
  TempDir dir;
  const std::string fifo = dir / "log.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  platform::PosixFileSystem fs;
  // A plain open for writing would wait here until some reader came; this call must return at once
  // with an error of its own kind.
  const auto alone = fs.open_append_now(fifo);
  ASSERT_FALSE(alone);
  EXPECT_TRUE(alone.error().no_reader());

  // Both ends are held by this one thread, so the reading end must not wait for a writer either.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto log = fs.open_append_now(fifo);
  ASSERT_TRUE(log);
  const std::string line = "+ 12:00:00  line\r\n";
  EXPECT_TRUE((*log)->write({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()}));
  char got[64] = {};
  // The FIFO buffers the 18 bytes, so they can be read after the write in the same thread, and one
  // read into 64 bytes gets them all.
  EXPECT_EQ(::read(reader, got, sizeof got), static_cast<ssize_t>(line.size()));
  ::close(reader);

  // Files that are no FIFO open as they always do, created when missing.
  EXPECT_TRUE(fs.open_append_now(dir / "NEW.LOG"));
  EXPECT_TRUE(std::filesystem::exists(dir / "NEW.LOG"));
  // A missing file is created, a missing directory is not.
  EXPECT_FALSE(fs.open_append_now(dir / "none/NEW.LOG").ok());
}

}  // namespace

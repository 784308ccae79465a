// Symbolic links on the way to a file the run writes, on the real file system. Links owned by
// another user can only be made by root, so most of this runs only as root (as in CI).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/posix/posix_file_system.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

using platform::PosixFileSystem;
using support::bytes;
using support::TempDir;

// The numbers need no matching accounts, since chown takes ids as they are. They must differ from
// each other and from root's 0.
constexpr uid_t kBbs = 1234;    // the BBS account, which owns bbs/
constexpr uid_t kOther = 4321;  // somebody else

// Each call that writes through a path: done when it wrote "new" through `path`, else the
// failure it gave.
struct WriteCall {
  const char* name;
  bool creates;  // makes a file that is not there
  std::function<platform::Status(PosixFileSystem&, const std::string&)> write;
};
// Takes the opened file by value, so it is closed before the test reads the contents back. A
// failed open is passed on unchanged, which keeps its path and reason for the checks.
platform::Status write_new(platform::Result<std::unique_ptr<platform::File>> opened) {
  if (!opened) return opened.error();
  return (*opened)->write(bytes("new"));
}

// The `creates` flag decides what a dangling link gives when it may be followed: open_update and
// open_exclusive report not found, the other two make the target.
const WriteCall kWriteCalls[] = {
    {"open_update", false,
     [](PosixFileSystem& fs, const std::string& path) { return write_new(fs.open_update(path)); }},
    {"open_exclusive", false,
     [](PosixFileSystem& fs, const std::string& path) {
       return write_new(fs.open_exclusive(path));
     }},
    {"open_append", true,
     [](PosixFileSystem& fs, const std::string& path) { return write_new(fs.open_append(path)); }},
    {"create_replacement", true,
     [](PosixFileSystem& fs, const std::string& path) -> platform::Status {
       auto file = fs.create_replacement(path);
       if (!file) return file.error();
       if (auto written = (*file)->write(bytes("new")); !written) return written;
       // The text takes the target's place at the commit, so a refusal may come from the creation,
       // the write or the commit, and any of them is returned as the call's outcome.
       const auto committed = (*file)->commit();
       return committed.status();
     }},
};

// The target is stored as given, so a bare "own.dat" is looked up in the link's own directory.
// lchown changes the owner of the link itself; chown would follow it to the target and fail on a
// dangling one.
void link_as(uid_t owner, const std::string& target, const std::string& link) {
  std::filesystem::create_symlink(target, link);
  ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0) << std::strerror(errno);
}

void own(uid_t owner, const std::string& path) {
  ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << std::strerror(errno);
}

// The run is root's here. Its own links are followed anywhere, another user's only where that user
// also owns what it leads to. For a target not there yet, the directory decides: new.dat would go
// into root's top directory and is refused, made.dat into bbs/ and is made.
TEST(PosixLinks, AnotherUsersLinkIsFollowedForWritingOnlyIntoWhatItsOwnerOwns) {
  if (::geteuid() != 0) GTEST_SKIP() << "links owned by another user need root to be made";
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> arrange;  // the links, at bbs/LINK unless said
    std::string written;                          // the path written through
    // Exactly one of this and `lands_in` is set in each case.
    const char* refused_link;                     // the link named in the refusal, or null
    const char* lands_in;                         // where "new" lands when followed
  };
  const Case cases[] = {
      {"the BBS account's link to root's file",
       [](const TempDir& d) { link_as(kBbs, d / "root.dat", d / "bbs/LINK"); }, "bbs/LINK",
       "bbs/LINK", nullptr},
      {"the BBS account's link to its own file",
       [](const TempDir& d) { link_as(kBbs, d / "bbs/own.dat", d / "bbs/LINK"); }, "bbs/LINK",
       nullptr, "bbs/own.dat"},
      {"the run's own link to another user's file",
       [](const TempDir& d) { link_as(0, d / "bbs/own.dat", d / "bbs/LINK"); }, "bbs/LINK", nullptr,
       "bbs/own.dat"},
      {"a third user's link to the BBS account's file",
       [](const TempDir& d) { link_as(kOther, "own.dat", d / "bbs/LINK"); }, "bbs/LINK", "bbs/LINK",
       nullptr},
      {"every link of a chain is looked at",
       [](const TempDir& d) {
         // LINK is the run's own and passes, so the refusal has to name NEXT, the second link, and
         // not the path that was asked for.
         link_as(0, "NEXT", d / "bbs/LINK");
         link_as(kBbs, d / "root.dat", d / "bbs/NEXT");
       },
       "bbs/LINK", "bbs/NEXT", nullptr},
      {"a link for a directory on the way",
       [](const TempDir& d) { link_as(kBbs, d.path(), d / "bbs/dir"); }, "bbs/dir/root.dat",
       "bbs/dir", nullptr},
      {"a dangling link into root's directory",
       [](const TempDir& d) { link_as(kBbs, d / "new.dat", d / "bbs/LINK"); }, "bbs/LINK",
       "bbs/LINK", nullptr},
      {"a dangling link into the BBS account's own directory",
       [](const TempDir& d) { link_as(kBbs, "made.dat", d / "bbs/LINK"); }, "bbs/LINK", nullptr,
       "bbs/made.dat"},
  };
  for (const Case& c : cases) {
    for (const WriteCall& call : kWriteCalls) {
      SCOPED_TRACE(std::string(c.what) + ", " + call.name);
      // A fresh directory for each pair of case and call, as a followed write changes the files
      // that the next pair expects to hold "old".
      TempDir dir;
      dir.put("root.dat", "old");
      dir.put("bbs/own.dat", "old");
      // put() runs as root, so bbs/ and own.dat must be handed over here; root.dat and the top
      // directory stay root's.
      own(kBbs, dir / "bbs");
      own(kBbs, dir / "bbs/own.dat");
      c.arrange(dir);
      PosixFileSystem fs;
      // exists() follows links, so it is false for a dangling one. It must be asked before the
      // call, which may create the target.
      const bool there = std::filesystem::exists(dir / c.written);
      const platform::Status status = call.write(fs, dir / c.written);
      if (c.refused_link) {
        ASSERT_FALSE(status);
        // The refusal is the file system class's own decision and not a failed system call: no
        // error number, but a reason in words.
        EXPECT_EQ(status.error().os_code, 0);
        ASSERT_NE(status.error().reason, nullptr);
        EXPECT_STREQ(status.error().reason, "symbolic link owned by another user");
        EXPECT_EQ(status.error().path, dir / c.refused_link);
        EXPECT_EQ(dir.get("root.dat"), "old");
        EXPECT_EQ(dir.get("bbs/own.dat"), "old");
        EXPECT_FALSE(std::filesystem::exists(dir / "new.dat"));
      } else if (!there && !call.creates) {
        // Reached by the dangling link into bbs/ with the two calls that create nothing.
        EXPECT_TRUE(status.error().not_found());
      } else {
        ASSERT_TRUE(status) << platform::cause_text(status.error());
        // A search and not a comparison, because open_append leaves "old" in front of "new".
        EXPECT_NE(dir.get(c.lands_in).find("new"), std::string::npos);
        // create_replacement must replace the file the link leads to, not the link itself.
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "bbs/LINK")) << "the link stays";
        EXPECT_EQ(dir.get("root.dat"), "old");
      }
    }
  }
}

// /dev/stderr leads through /proc links that name no path ("pipe:[...]") when it is a pipe.
TEST(PosixLinks, TheStandardStreamsCanBeWrittenThroughTheirLinks) {
  PosixFileSystem fs;
  for (const std::string path : {"/dev/stdout", "/dev/stderr"}) {
    SCOPED_TRACE(path);
    auto file = fs.open_append(path);
    ASSERT_TRUE(file) << platform::cause_text(file.error());
    // An empty write goes through the stream without adding anything to the test's output.
    EXPECT_TRUE((*file)->write(bytes("")));
  }
}

// A plain user's run trusts root's links (/dev/stdout, /var/run) but not a third user's.
TEST(PosixLinks, InAPlainUsersRunRootsLinksAreFollowedAndAThirdUsersAreNot) {
  if (::geteuid() != 0) GTEST_SKIP() << "links owned by another user need root to be made";
  TempDir dir;
  dir.put("bbs/own.dat", "old");
  own(kBbs, dir / "bbs");
  own(kBbs, dir / "bbs/own.dat");
  link_as(0, "own.dat", dir / "bbs/ROOTS");
  link_as(kOther, "own.dat", dir / "bbs/THIRD");
  // Giving up root cannot be undone, so a child does it, and the parent stays root to check and
  // remove the directory.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group goes first: after setuid the process may no longer change it. _exit ends the child
    // without destructors, so its copy of `dir` does not delete the directory under the parent.
    if (::setgid(kBbs) != 0 || ::setuid(kBbs) != 0) ::_exit(10);
    PosixFileSystem fs;
    auto roots = fs.open_append(dir / "bbs/ROOTS");
    if (!roots || !(*roots)->write(bytes("new"))) ::_exit(11);
    const auto third = fs.open_append(dir / "bbs/THIRD");
    // Refused although the link leads to the run's own file. The reason tells this refusal from an
    // ordinary failure to open.
    if (third || third.error().reason == nullptr) ::_exit(12);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no user change, 11: root's link, 12: the third's";
  EXPECT_EQ(dir.get("bbs/own.dat"), "oldnew");
}

}  // namespace

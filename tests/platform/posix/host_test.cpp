/*
 * Builds small directory trees holding programs and plain files, then checks which file a command
 * name or an execve name leads to. Expected paths go through std::filesystem::canonical, so a
 * result has to be absolute with its links resolved, and an empty string means that nothing was
 * found. The current directory belongs to the whole process, so tests of relative names change it,
 * collect their results and restore it before checking them.
 */
#include "platform/posix/host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace {

using platform::program_from_command;
using platform::program_from_exec_name;
using support::TempDir;

TEST(HostProgramPath, TheCommandNameIsFoundAsAPathOrThroughTheSearchPath) {
  TempDir dir;
  dir.put("bin/korvalin", "#!/bin/sh\n");
  // Has the name of the real program but gets no chmod to 0755, so a search that stops at the
  // first matching name would wrongly take it.
  dir.put("data/korvalin", "not a program");
  ::chmod((dir / "bin/korvalin").c_str(), 0755);
  std::filesystem::create_directory_symlink(dir / "bin", dir / "link");
  const std::string bin = std::filesystem::canonical(dir / "bin/korvalin").string();

  struct Case {
    const char* what;
    std::string command;
    std::string search_path;
    std::string found;
  };
  // With the search path "data:bin", data/korvalin is passed over and bin/korvalin is the answer.
  // The directory case matters because directories usually carry execute bits too, so testing
  // those bits alone would accept one.
  const Case cases[] = {
      {"a full path", dir / "bin/korvalin", "", bin},
      {"a path through a link", dir / "link/korvalin", "", bin},
      {"a bare name in the second directory", "korvalin", dir / "data" + ":" + dir / "bin", bin},
      {"a file that is no program is passed over", "korvalin", dir / "data", ""},
      {"no such path", dir / "bin/other", "", ""},
      {"a bare name nowhere in the search path", "korvalin", "/nonexistent", ""},
      {"no command at all", "", dir / "bin", ""},
      {"a directory", dir / "bin", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(program_from_command(c.command, c.search_path), c.found);
  }
}

TEST(HostProgramPath, RelativeNamesAndEmptySearchPathEntriesMeanTheCurrentDirectory) {
  TempDir dir;
  dir.put("korvalin", "#!/bin/sh\n");
  ::chmod((dir / "korvalin").c_str(), 0755);
  const std::string program = std::filesystem::canonical(dir / "korvalin").string();
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string relative = program_from_command("./korvalin", "");
  // Splits into "/nonexistent", "" and "/also-not"; only the empty middle entry can lead to the
  // program.
  const std::string empty_entry = program_from_command("korvalin", "/nonexistent::/also-not");
  std::filesystem::current_path(before);
  EXPECT_EQ(relative, program);
  EXPECT_EQ(empty_entry, program);
}

// Without /proc, Linux still tells the name execve was given; a bare name there is a file of the
// current directory, never one found through PATH.
TEST(HostProgramPath, TheNameExecveWasGivenIsThePathAsWritten) {
  TempDir dir;
  dir.put("bin/korvalin", "#!/bin/sh\n");
  dir.put("cwd/korvalin", "#!/bin/sh\n");
  dir.put("cwd/data", "not a program");
  ::chmod((dir / "bin/korvalin").c_str(), 0755);
  ::chmod((dir / "cwd/korvalin").c_str(), 0755);
  const std::string bin = std::filesystem::canonical(dir / "bin/korvalin").string();
  const std::string here = std::filesystem::canonical(dir / "cwd/korvalin").string();
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir / "cwd");
  struct Case {
    std::string exec_name;
    std::string found;
  };
  const Case cases[] = {
      {dir / "bin/korvalin", bin},
      {"../bin/korvalin", bin},
      {"korvalin", here},  // execve("korvalin") runs ./korvalin
      {"./korvalin", here},
      {"data", ""},
      {"", ""},
  };
  std::vector<std::string> found;
  // Relative names are looked up while cwd is still the current directory; the comparison by index
  // comes after it is restored.
  for (const Case& c : cases) found.push_back(program_from_exec_name(c.exec_name));
  // This is the temporary directory itself, which holds bin and cwd but no korvalin directly.
  std::filesystem::current_path(dir / "bin/..");
  const std::string elsewhere = program_from_exec_name("korvalin");  // no such file here
  std::filesystem::current_path(before);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].exec_name);
    EXPECT_EQ(found[k], cases[k].found);
  }
  EXPECT_EQ(elsewhere, "");
}

}  // namespace

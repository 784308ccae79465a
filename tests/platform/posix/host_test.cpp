#include "platform/posix/host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/temp_dir.h"

namespace {

using platform::program_from_command;
using testing_support::TempDir;

TEST(HostProgramPath, TheCommandNameIsFoundAsAPathOrThroughTheSearchPath) {
  TempDir dir;
  dir.put("bin/korvalin", "#!/bin/sh\n");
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
  const std::string empty_entry = program_from_command("korvalin", "/nonexistent::/also-not");
  std::filesystem::current_path(before);
  EXPECT_EQ(relative, program);
  EXPECT_EQ(empty_entry, program);
}

}  // namespace

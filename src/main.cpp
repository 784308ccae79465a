// The program: the host's files, clock, terminal and keyboard, handed to one run of the tool.
#include <string>
#include <vector>

#include "app/main_routine.h"
#include "platform/host.h"
#include "platform/host_console.h"
#include "platform/posix_file_system.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  platform::PosixFileSystem fs;
  platform::HostClock clock;
  platform::HostSystemInfo info;
  platform::HostConsole console;
  platform::System sys{fs, clock, console.keyboard(), console.terminal(), info};
  return app::run_tool(sys, words);
}

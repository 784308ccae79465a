// The program: the host's files, clock, terminal and keyboard, handed to one run of the tool.
#include <string>
#include <vector>

#include "app/main_routine.h"
#include "platform/host_system.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  platform::HostSystem host(argc > 0 ? argv[0] : "");
  return app::run_tool(host.system(), words);
}

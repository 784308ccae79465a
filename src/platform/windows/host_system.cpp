#include "platform/host_system.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <optional>

#include "platform/windows/host.h"
#include "platform/windows/host_console.h"
#include "platform/windows/win32.h"
#include "platform/windows/windows_file_system.h"

namespace platform {
namespace {

// The programs print through write_standard_output, which gives text its line ends itself; what
// the C library prints besides goes out as it is given.
const bool binary_standard_streams = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

}  // namespace

struct HostSystem::Parts {
  WindowsFileSystem fs;
  HostClock clock;
  HostSystemInfo info;
  HostConsole console;
  System sys{fs, clock, console.keyboard(), console.terminal(), info};
};

// Windows names the program file itself; the command is not needed.
HostSystem::HostSystem(std::string) : parts_(std::make_unique<Parts>()) {}
HostSystem::~HostSystem() = default;

System& HostSystem::system() { return parts_->sys; }

std::string program_path(const std::string&) { return HostSystemInfo().program_path(); }

std::unique_ptr<FileSystem> host_file_system() { return std::make_unique<WindowsFileSystem>(); }

std::vector<std::string> command_words(int argc, char** argv) {
  if (std::optional<std::vector<std::string>> words = command_line_words(GetCommandLineW()))
    return std::move(*words);
  return argc <= 1 ? std::vector<std::string>{} : std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace platform

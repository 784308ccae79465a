#include "platform/host_system.h"

#include "platform/windows/host.h"
#include "platform/windows/host_console.h"
#include "platform/windows/windows_file_system.h"

namespace platform {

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

std::unique_ptr<FileSystem> host_file_system() { return std::make_unique<WindowsFileSystem>(); }

}  // namespace platform

/*
 * Builds the POSIX file system, clock, system facts and console into one System; the free
 * functions work without setting up a console.
 */
#include "platform/host_system.h"

#include "platform/posix/host.h"
#include "platform/posix/host_console.h"
#include "platform/posix/posix_file_system.h"

namespace platform {

struct HostSystem::Parts {
  explicit Parts(std::string command) : info(std::move(command)) {}
  PosixFileSystem fs;
  HostClock clock;
  HostSystemInfo info;
  HostConsole console;
  // Stays last: members are constructed in declaration order, and this initializer already calls
  // into console.
  System sys{fs, clock, console.keyboard(), console.terminal(), info};
};

HostSystem::HostSystem(std::string command) : parts_(std::make_unique<Parts>(std::move(command))) {}
HostSystem::~HostSystem() = default;

System& HostSystem::system() { return parts_->sys; }

std::string program_path(const std::string& command) {
  return HostSystemInfo(command).program_path();
}

std::unique_ptr<FileSystem> host_file_system() { return std::make_unique<PosixFileSystem>(); }

std::vector<std::string> command_words(int argc, char** argv) {
  // With argc 0 the range below would start past its end; argc 3 gives argv[1] and argv[2].
  if (argc <= 1) return {};
  return {argv + 1, argv + argc};
}

}  // namespace platform

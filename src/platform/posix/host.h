#pragma once
// The real clock and system facts of the host.
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/system_info.h"

namespace platform {

class HostClock : public Clock {
 public:
  double seconds_since_midnight() override;
  Date today() override;

 private:
  // The local time of `now`, converted once per second: a run asks for it with every message.
  const std::tm& local(std::time_t now);
  std::time_t converted_ = -1;
  std::tm local_{};
};

// The program file as found from the name it was started by (argv[0]): a name with a "/" is a
// path (relative ones from the current directory), a bare name is looked for in the directories
// of `search_path` (the PATH variable; an empty entry is the current directory). The result has
// its links resolved; empty when no such program file is found.
std::string program_from_command(const std::string& command, const std::string& search_path);
// The program file from the name execve was given (Linux keeps it for the process): a path, or
// a bare name for a file in the current directory at start (execve looks in no PATH). Links
// resolved; empty when it names no program file.
std::string program_from_exec_name(const std::string& exec_name);

class HostSystemInfo : public SystemInfo {
 public:
  // The name the program was started by: used where neither /proc nor the kernel can tell the
  // program file (POSIX systems other than Linux).
  explicit HostSystemInfo(std::string command = {}) : command_(std::move(command)) {}
  std::uint16_t dos_version_word() override { return 0; }  // no DOS underneath
  std::string host_os_name() override;
  long free_memory_kb() override;
  std::string program_path() override;
  std::optional<std::string> env(const std::string& name) override;

 private:
  std::string command_;
};

}  // namespace platform

#pragma once
// The real clock and system facts of the host.
#include "platform/clock.h"
#include "platform/system_info.h"

namespace platform {

class HostClock : public Clock {
 public:
  double seconds_since_midnight() override;
  Date today() override;
};

class HostSystemInfo : public SystemInfo {
 public:
  std::uint16_t dos_version_word() override { return 0; }  // no DOS underneath
  std::string host_os_name() override;
  long free_memory_kb() override;
  std::string program_path() override;
  std::optional<std::string> env(const std::string& name) override;
};

}  // namespace platform

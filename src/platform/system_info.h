#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct SystemInfo {
  virtual ~SystemInfo() = default;
  // DOS version word (low byte major, high byte minor); 0 where no DOS is underneath.
  virtual std::uint16_t dos_version_word() = 0;
  // The host's system name and release, for hosts without DOS ("Linux 6.1.0-18-amd64").
  virtual std::string host_os_name() = 0;
  // Memory available to programs, in kilobytes.
  virtual long free_memory_kb() = 0;
  // Full path of the running program file.
  virtual std::string program_path() = 0;
  // Environment variable by name, compared as the host compares them (exactly on POSIX, in any
  // letter case on Windows); nullopt when not set.
  virtual std::optional<std::string> env(const std::string& name) = 0;
};

}  // namespace platform

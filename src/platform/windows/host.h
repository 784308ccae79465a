#pragma once
// The real clock and system facts of the host, and its command line.
#include <optional>
#include <string>
#include <vector>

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
  std::uint16_t dos_version_word() override { return 0; }  // a 64-bit Windows runs no DOS
  // "Windows " and the version the system reports: major.minor.build ("Windows 10.0.19045").
  std::string host_os_name() override;
  // Available physical memory.
  long free_memory_kb() override;
  // The .exe; a path that code page 437 cannot spell is given in its short (8.3) form.
  std::string program_path() override;
  // In any letter case, as Windows itself and cmd look variables up.
  std::optional<std::string> env(const std::string& name) override;
};

// The words of a command line after the program name, split as the C runtime splits them, each
// as wide_to_name gives it (code page 437, or UTF-8 for a word that code page lacks a letter
// of); nullopt when the system cannot split it.
std::optional<std::vector<std::string>> command_line_words(const wchar_t* command_line);

}  // namespace platform

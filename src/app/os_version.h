#pragma once
#include <cstdint>
#include <string>

namespace app {

// The operating system's name for a DOS-style version number (OS/2 reports 20.x, Windows 95 7.x).
std::string os_name(int major, int minor);

}  // namespace app

/*
 * Turns a DOS-style version number into a display name, testing the narrow OS/2 ranges before the
 * general ones.
 */
#include "app/os_version.h"

#include "codec/dates.h"

namespace app {

std::string os_name(int major, int minor) {
  if (major >= 20 && minor >= 30 && minor <= 39)
    return "OS/2 Warp V3." + codec::STRZERO(minor - 30, 2);
  if (major >= 20 && minor >= 40 && minor <= 49)
    return "OS/2 Warp V4." + codec::STRZERO(minor - 40, 2);
  // Takes the minors outside 30 to 49: 20 and 11 give "OS/2 V2.11".
  if (major >= 20) return "OS/2 V" + std::to_string(major / 10) + "." + codec::STRZERO(minor, 2);
  if (major == 7 && minor == 0) return "Windows 95";
  if (major == 7 && minor == 10) return "Windows 95 B";
  return "DOS V" + std::to_string(major) + "." + codec::STRZERO(minor, 2);
}

}  // namespace app

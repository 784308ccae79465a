#include "app/os_version.h"

#include <cstdio>

namespace app {
namespace {

std::string two_digits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace

std::string os_name(int major, int minor) {
  if (major >= 20 && minor >= 30 && minor <= 39) return "OS/2 Warp V3." + two_digits(minor - 30);
  if (major >= 20 && minor >= 40 && minor <= 49) return "OS/2 Warp V4." + two_digits(minor - 40);
  if (major >= 20) return "OS/2 V" + std::to_string(major / 10) + "." + two_digits(minor);
  if (major == 7 && minor == 0) return "Windows 95";
  if (major == 7 && minor == 10) return "Windows 95 B";
  return "DOS V" + std::to_string(major) + "." + two_digits(minor);
}

}  // namespace app

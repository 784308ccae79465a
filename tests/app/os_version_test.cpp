/*
 * Checks how app::os_name turns a version number into a system name: major 20 is OS/2, while major
 * 7 is Windows 95 or DOS depending on the minor number.
 */
#include "app/os_version.h"

#include <gtest/gtest.h>

namespace {

TEST(OsVersion, VersionNumbersNameTheSystem) {
  struct Case {
    int major, minor;
    const char* name;
  };
  const Case cases[] = {
      {20, 40, "OS/2 Warp V4.00"}, {20, 39, "OS/2 Warp V3.09"}, {20, 50, "OS/2 V2.50"},
      {20, 30, "OS/2 Warp V3.00"}, {20, 45, "OS/2 Warp V4.05"}, {20, 11, "OS/2 V2.11"},
      {7, 10, "Windows 95 B"},     {7, 0, "Windows 95"},        {7, 5, "DOS V7.05"},
      {6, 22, "DOS V6.22"},        {5, 0, "DOS V5.00"}};
  for (const Case& c : cases) EXPECT_EQ(app::os_name(c.major, c.minor), c.name);
}

}  // namespace

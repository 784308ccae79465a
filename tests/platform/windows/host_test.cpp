#include "platform/windows/host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace {

TEST(WindowsHost, SystemFactsHaveTheirForms) {
  platform::HostSystemInfo info;
  EXPECT_EQ(info.dos_version_word(), 0);
  EXPECT_TRUE(std::regex_match(info.host_os_name(), std::regex(R"(Windows \d+\.\d+\.\d+)")))
      << info.host_os_name();
  EXPECT_GT(info.free_memory_kb(), 1024);
  const std::string program = info.program_path();
  EXPECT_TRUE(
      std::regex_match(program, std::regex(R"(.:\\.*\\korvalin_tests\.exe)", std::regex::icase)))
      << program;
}

TEST(WindowsHost, EnvironmentNamesAreExact) {
  platform::HostSystemInfo info;
  ASSERT_EQ(_putenv("KV_Test_Name=some value"), 0);
  EXPECT_EQ(info.env("KV_Test_Name"), "some value");
  EXPECT_EQ(info.env("KV_TEST_NAME"), std::nullopt);  // Windows alone would find it
  EXPECT_EQ(info.env("KV_Test"), std::nullopt);
  EXPECT_EQ(info.env(""), std::nullopt);
  EXPECT_EQ(info.env("KV_Test_Name=some"), std::nullopt);
  ASSERT_EQ(_putenv("KV_Test_Name="), 0);
  EXPECT_EQ(info.env("KV_Test_Name"), std::nullopt);
}

TEST(WindowsHost, TheClockAgreesWithItself) {
  platform::HostClock clock;
  const double seconds = clock.seconds_since_midnight();
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(seconds, 86400.0);
  const platform::Date today = clock.today();
  EXPECT_GE(today.year, 2020);
  EXPECT_GE(today.weekday, 0);
  EXPECT_LE(today.weekday, 6);
}

}  // namespace

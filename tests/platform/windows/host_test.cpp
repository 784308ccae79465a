/*
 * Asks the running Windows host for its system facts, environment, command words and clock. What
 * depends on the machine is checked by form or range; exact values are expected only where the
 * test supplies the input.
 */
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

TEST(WindowsHost, EnvironmentNamesAreFoundInAnyLetterCase) {
  platform::HostSystemInfo info;
  // Changes the environment of the test process itself; the empty value set further down removes
  // the name again.
  ASSERT_EQ(_putenv("KV_Test_Name=some value"), 0);
  for (const char* name : {"KV_Test_Name", "KV_TEST_NAME", "kv_test_name"})
    EXPECT_EQ(info.env(name), "some value") << name;
  // Neither a shorter nor a longer name may match, nor one that runs on past the "=" into the
  // value.
  EXPECT_EQ(info.env("KV_Test"), std::nullopt);
  EXPECT_EQ(info.env("KV_Test_Name_"), std::nullopt);
  EXPECT_EQ(info.env(""), std::nullopt);
  EXPECT_EQ(info.env("KV_Test_Name=some"), std::nullopt);
  ASSERT_EQ(_putenv("KV_Test_Name="), 0);
  EXPECT_EQ(info.env("kv_test_name"), std::nullopt);
  // As a KORVALIN.INI names it: wine and Windows both set ProgramData.
  const auto data = info.env("ProgramData");
  ASSERT_TRUE(data);
  EXPECT_EQ(info.env("programdata"), data);
  EXPECT_EQ(info.env("PROGRAMDATA"), data);
}

TEST(WindowsHost, CommandWordsAreCodePage437UnlessItLacksALetterOfThem) {
  const auto words = platform::command_line_words(
      L"korvalin.exe /C\u0141\u00F3d\u017A.ini \"/CZ\u00FCrich dir\\x.ini\" /nowait "
      L"\u20AC\U0001F600");
  ASSERT_TRUE(words);
  // The encoding is chosen word by word. Ł is not in code page 437, so its whole word is UTF-8,
  // even the ó that the page has, while ü becomes the single byte 81. The d is written \x64
  // because a plain d would be read as part of the hex escape before it.
  EXPECT_EQ(*words, (std::vector<std::string>{
                        "/C\xC5\x81\xC3\xB3\x64\xC5\xBA.ini",  // Łódź: UTF-8
                        "/CZ\x81rich dir\\x.ini",              // code page 437 has every letter
                        "/nowait",
                        "\xE2\x82\xAC\xF0\x9F\x98\x80",  // beyond the basic plane too
                    }));
  // The program's own name is not among the words.
  EXPECT_EQ(platform::command_line_words(L"korvalin.exe"), std::vector<std::string>{});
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

/*
 * Checks a pair of functions that must agree on one form, ".TARGET.WRITER-COUNT.tmp":
 * temporary_name builds it and temporary_writer reads the writer back out of it. Both are tried
 * with narrow and wide text.
 */
#include "platform/temporary_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_view_literals;

TEST(TemporaryName, NamesTheTargetTheWriterAndTheCount) {
  EXPECT_EQ(platform::temporary_name("MAREAS.DAT"sv, 4711, 2), ".MAREAS.DAT.4711-2.tmp");
  EXPECT_EQ(platform::temporary_name(L"AREAS.FDD"sv, 12, 1), L".AREAS.FDD.12-1.tmp");
}

TEST(TemporaryName, TheWriterIsReadOnlyFromATemporaryNameOfThatTarget) {
  struct Case {
    std::string_view entry;
    // 0 means that the entry is not a temporary name of this target, so no real writer can have
    // that number.
    std::uint64_t writer;
  };
  const Case cases[] = {
      {".MAREAS.DAT.4711-2.tmp", 4711},
      {".MAREAS.DAT.1-99999.tmp", 1},
      {"MAREAS.DAT", 0},
      {".MAREAS.DAT.tmp", 0},
      {".MAREAS.DAT.4711.tmp", 0},          // no count
      {".MAREAS.DAT.4711-.tmp", 0},         // an empty count
      {".MAREAS.DAT.-2.tmp", 0},            // no process id
      {".MAREAS.DAT.47x1-2.tmp", 0},        // not a number
      {".MAREAS.DAT.1234567890-1.tmp", 0},  // longer than any process id
      {".MAREAS.DAT.4711-2.tmp~", 0},
      {".OTHER.DAT.4711-2.tmp", 0},  // another target's
      {".MAREAS.DATX4711-2.tmp", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry));
    EXPECT_EQ(platform::temporary_writer(c.entry, "MAREAS.DAT"sv), c.writer);
  }
  // A round trip in wide text: the name built is ".A.77-3.tmp", and 77 is read back from between
  // the target and the hyphen.
  const std::wstring wide = platform::temporary_name(L"A"sv, 77, 3);
  EXPECT_EQ(platform::temporary_writer(std::wstring_view(wide), L"A"sv), 77u);
}

}  // namespace
